#!/bin/sh
# Makes the Debian packages zsprite and libzsprite-dev into build/, from the same Release build
# as run.sh and test.sh: build/zsprite_VERSION-1_ARCH.deb and build/libzsprite-dev_VERSION-1_ARCH.deb.
set -eu
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) finds the programs' library packages; help2man makes the man pages.
sh scripts/deps.sh dpkg-dev help2man
sh scripts/configure.sh
cmake --build build
[ -e build/help-docs/man1/zsprite.1.gz ] || { echo "package: no man pages were made" >&2; exit 1; }
rm -f build/*.deb
(cd build && cpack -G DEB)
ls build/*.deb
