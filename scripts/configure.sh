#!/bin/sh
# Configures the one Release build in build/ (the preset `host` of CMakePresets.json), the same
# for run.sh, test.sh, package.sh and screenshot.sh, so that none of them rebuilds what another
# built. The preset gives every option that decides what is built, so a build/ configured by
# hand with other options (the window off, a shared engine, ...) is set back to the whole
# project that the tests run and the packages hold. With ccache installed, objects of the same
# sources are reused, also from another clone (CCACHE_BASEDIR).
set -eu
cd "$(dirname "$0")/.."
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)};ccache"
fi
cmake --preset host ${launcher:+"$launcher"}
