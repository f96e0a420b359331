#!/bin/sh
# Builds the project, writes the sample data into the build tree and runs the benchmark there:
# prints the timing report and writes the last frame to build/sample/frame.png.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/configure.sh
cmake --build build
build/bin/zsprite sample build/sample
build/bin/zsprite bench --data build/sample --png build/sample/frame.png
