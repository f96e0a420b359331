#!/bin/sh
# The ARM cross builds and their tests: for each preset given (default aarch64 and armhf),
# configure with cmake --preset, build, and run every test under qemu-user through ctest (the
# toolchain files make qemu the emulator). Each level-parameterised test runs every level the
# emulated processor has and skips the others. Installs what is missing first
# (scripts/deps-cross.sh).
set -eu
cd "$(dirname "$0")/.."
presets=${*:-aarch64 armhf}
sh scripts/deps-cross.sh
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)};ccache"
fi
jobs=$(nproc)
for p in $presets; do
  echo "cross-test: $p"
  cmake --preset "$p" ${launcher:+"$launcher"} >/dev/null
  cmake --build --preset "$p"
  ctest --preset "$p" -j"$jobs"
done
