#!/bin/sh
# Makes the Debian packages zsprite and libzsprite-dev into build/, from the same Release build
# as run.sh and test.sh: build/zsprite_VERSION-1_ARCH.deb and build/libzsprite-dev_VERSION-1_ARCH.deb.
# configure.sh sets every option of build/, so the packages hold the whole project even after
# build/ was configured by hand with parts of it off.
set -eu
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) finds the programs' library packages; help2man makes the man pages.
sh scripts/deps.sh dpkg-dev help2man
sh scripts/configure.sh
cmake --build build
fail() { echo "package: $*" >&2; exit 1; }
# configure.sh turns every program on, but a build without Qt 6 still makes no window.
for program in zsprite zsprite-gui; do
  [ -x "build/bin/$program" ] || fail "$program was not built (is qt6-base-dev installed?)"
done
[ -e build/help-docs/man1/zsprite.1.gz ] || fail "no man pages were made"
rm -f build/*.deb
(cd build && cpack -G DEB)
ls build/*.deb
