#!/bin/sh
# Installs, from Debian's packages, what the cross builds (cmake --preset aarch64, armhf) need
# and is missing: the cross compilers, qemu-user to run their programs, and the targets'
# libraries as multiarch packages beside the host's. CI runs it (scripts/ci-extra.sh); the
# README's test command builds for this machine only and does not.
# The programs run with Debian's multiarch C library (libc6:arm64, libc6:armhf): under qemu 7.2
# the cross toolchain's own copy hangs in pthread_create.
set -eu
cd "$(dirname "$0")/.."
arches="arm64 armhf"
added=""
for a in $arches; do
  dpkg --print-foreign-architectures | grep -qx "$a" || { dpkg --add-architecture "$a"; added=1; }
done
# A newly added architecture's package lists come with the next update (deps.sh runs one when
# anything is missing, and with a new architecture everything of it is).
target_packages="libc6 libstdc++6 libgtest-dev libbenchmark-dev libstb-dev libimagequant-dev libfreetype-dev"
packages="g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user libcli11-dev"
for a in $arches; do
  for p in $target_packages; do packages="$packages $p:$a"; done
done
[ -z "$added" ] || apt-get update -q
# shellcheck disable=SC2086
sh scripts/deps.sh $packages
