#!/bin/sh
# The quick check of a checkout: the one optimised build (the same as run.sh's) and every test.
# The install check, the sanitizer, ThreadSanitizer, fuzz and package steps are CI's, in
# scripts/ci-extra.sh.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/configure.sh
cmake --build build
ctest --test-dir build --output-on-failure -j2
