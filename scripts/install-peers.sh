#!/bin/sh
# Installs, from Debian's packages, the libraries that bench/peers measures zsprite against
# (SDL2, Allegro 4, pixman, and SDL2_gfx for text), only those that are missing. Without the
# first three peers_bench is skipped; without SDL2_gfx its text benchmarks leave stringRGBA out.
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
