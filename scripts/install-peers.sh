#!/bin/sh
# Installs, from Debian's packages, the libraries that bench/peers measures zsprite against
# (SDL2 with SDL2_gfx, Allegro 4, pixman), only those that are missing; deps.sh does the asking,
# by architecture, so another architecture's copies (scripts/deps-cross.sh) do not hide the
# native ones. Without them peers_bench is skipped.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh libsdl2-dev libsdl2-gfx-dev liballegro4-dev libpixman-1-dev
