#!/bin/sh
# Configures the one Release build in build/, the same for run.sh, test.sh, package.sh and
# screenshot.sh, so that none of them rebuilds what another built. With ccache installed,
# objects of the same sources are reused, also from another clone (CCACHE_BASEDIR).
set -eu
cd "$(dirname "$0")/.."
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)};ccache"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${launcher:+"$launcher"}
