#!/bin/sh
# Installs, from Debian's packages, the libraries that bench/peers measures zsprite against
# (SDL2 with SDL2_gfx, Allegro 4, pixman), only those that are missing. Without them peers_bench
# is skipped.
set -eu
packages="pkg-config libsdl2-dev libsdl2-gfx-dev liballegro4-dev libpixman-1-dev"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
fi
