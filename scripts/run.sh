#!/bin/sh
# Builds the project and runs the engine's kernel benchmarks (the scene benchmark comes later).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
for b in build/bin/*_bench; do [ -x "$b" ] && "$b"; done
