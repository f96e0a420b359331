#!/bin/sh
# Configures the one Release build in build/, the same for run.sh, test.sh, package.sh and
# screenshot.sh, so that none of them rebuilds what another built. Every option that decides
# what is built is given here, so a build/ configured by hand with other options (the window
# off, a shared engine, ...) is set back to the whole project that the tests run and the
# packages hold. With ccache installed, objects of the same sources are reused, also from
# another clone (CCACHE_BASEDIR).
set -eu
cd "$(dirname "$0")/.."
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)};ccache"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${launcher:+"$launcher"} \
  -DZSPRITE_PLATFORM=ON -DZSPRITE_CLI=ON -DZSPRITE_GUI=ON -DZSPRITE_BENCH=ON \
  -DZSPRITE_BUILD_TESTS=ON -DBUILD_TESTING=ON -DZSPRITE_INSTALL=ON -DZSPRITE_IMAGEQUANT=ON \
  -DBUILD_SHARED_LIBS=OFF -DZSPRITE_SANITIZE=OFF -DZSPRITE_TSAN=OFF -DZSPRITE_FUZZ=OFF
