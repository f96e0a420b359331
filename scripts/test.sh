#!/bin/sh
# The quick check of a checkout: the one optimised build (the same as run.sh's), every test,
# and the library installed and used as a user meets it. The sanitizer, ThreadSanitizer, fuzz
# and package steps are CI's, in scripts/ci-extra.sh.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/configure.sh
cmake --build build
ctest --test-dir build --output-on-failure -j2
# The library as a user meets it: installed, found by find_package and pkg-config, taken in by
# add_subdirectory, built shared.
sh scripts/check-install.sh
