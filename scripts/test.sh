#!/bin/sh
# Builds and runs every test: once in an optimised build, once under ASan and UBSan; the
# installed package and its examples; the thread test under TSan; a short fuzz run.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure -j2
# The library as a user meets it: installed, found by find_package and pkg-config, taken in by
# add_subdirectory, built shared.
sh scripts/check-install.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZSPRITE_SANITIZE=ON -DZSPRITE_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j2
# The drawing forms drawn from two threads while palettes change, under ThreadSanitizer.
sh scripts/tsan.sh
# A short fuzz run of every target on the committed corpus; a crash fails the script.
sh scripts/fuzz.sh 30
