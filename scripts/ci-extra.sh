#!/bin/sh
# What CI runs after scripts/test.sh: the library installed and used as a user meets it, every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer, the drawing forms' thread
# test under ThreadSanitizer, a short fuzz run of every target, and the Debian packages
# installed, used and removed again; then the ARM cross builds with their tests under qemu-user.
set -eu
cd "$(dirname "$0")/.."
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
# The packages: built, installed with dpkg, checked from /usr (man pages, examples, lintian,
# the SDL2 example against the engine's own frame), removed.
sh scripts/check-packages.sh
# The aarch64 and armhf cross builds (cmake --preset), every test run under qemu-user.
sh scripts/cross-test.sh
