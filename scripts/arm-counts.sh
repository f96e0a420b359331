#!/bin/sh
# The ARM table of docs/performance.md: guest instructions per destination pixel of zsprite and
# its peers (SDL2, Allegro 4, pixman; Debian's arm64 and armhf packages), counted under
# qemu-user with insn-count in peers_bench's counting mode. Builds peers_bench in the aarch64
# and armhf cross builds (installing what is missing first), then prints one table each.
# usage: sh scripts/arm-counts.sh [LEVEL...]   (zsprite's kernel levels, default: scalar)
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps-cross.sh
sh scripts/install-peers-cross.sh
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)};ccache"
fi
for preset in aarch64 armhf; do
  case $preset in
    aarch64) debian=arm64 qemu=aarch64 ;;
    armhf) debian=armhf qemu=arm ;;
  esac
  cmake --preset "$preset" ${launcher:+"$launcher"} \
    -DZSPRITE_ALLEGRO4_ROOT="$(pwd)/build-peers/allegro4-$debian" >/dev/null
  cmake --build "build-$preset" --target peers_bench >/dev/null
  echo "$preset (qemu-$qemu):"
  python3 bench/peers/arm_counts.py "build-$preset/bin/peers_bench" "$qemu" "$@"
  echo
done
