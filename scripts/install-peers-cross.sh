#!/bin/sh
# Installs, from Debian's packages, the peer libraries of bench/peers for the ARM cross builds
# (arm64, armhf): SDL2, SDL2_gfx and pixman as multiarch -dev packages, and Allegro 4's runtime. Debian's
# liballegro4-dev cannot sit beside another architecture's copy (installing the arm64 one
# removes the amd64 one), so its files are unpacked from the downloaded package into
# build-peers/allegro4-ARCH/ instead, where cmake -DZSPRITE_ALLEGRO4_ROOT finds them (as
# scripts/arm-counts.sh gives it). Needs scripts/deps-cross.sh first; CI does not run it.
set -eu
cd "$(dirname "$0")/.."
packages=""
for a in arm64 armhf; do
  packages="$packages libsdl2-dev:$a libsdl2-gfx-dev:$a libpixman-1-dev:$a liballegro4.4:$a"
done
# shellcheck disable=SC2086
sh scripts/deps.sh $packages
mkdir -p build-peers
for a in arm64 armhf; do
  root=build-peers/allegro4-$a
  [ -e "$root/usr/include/allegro.h" ] && continue
  (cd build-peers && rm -f liballegro4-dev_*_"$a".deb && apt-get download -q "liballegro4-dev:$a")
  rm -rf "$root"
  dpkg-deb -x build-peers/liballegro4-dev_*_"$a".deb "$root"
done
