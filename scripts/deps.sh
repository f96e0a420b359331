#!/bin/sh
# Installs, from Debian's packages, whatever the build and the tests need and is missing.
set -eu
packages="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev libgl-dev libimagequant-dev libcli11-dev fonts-dejavu-core qt6-svg-dev help2man libsdl2-dev libfreetype-dev ccache $*"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
fi
