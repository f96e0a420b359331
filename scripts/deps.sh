#!/bin/sh
# Installs, from Debian's packages, whatever the build and the tests need and is missing, and
# the packages named as arguments (NAME, or NAME:ARCH for another architecture's).
# A package is asked for with its architecture: once another architecture's copy is installed
# too (scripts/deps-cross.sh), `dpkg -s NAME` answers "ambiguous package name".
set -eu
packages="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev libgl-dev libimagequant-dev libcli11-dev libstb-dev fonts-dejavu-core help2man libsdl2-dev libfreetype-dev ccache $*"
native=$(dpkg --print-architecture)
installed() {
  case $1 in
    *:*) names=$1 ;;
    *) names="$1:$native $1:all" ;;
  esac
  for n in $names; do
    dpkg-query -W -f '${Status}' "$n" 2>/dev/null | grep -q " ok installed$" && return 0
  done
  return 1
}
missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  apt-get update -q
  # --no-remove: a package that cannot sit beside another architecture's copy fails here
  # instead of taking that copy away.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-remove $missing
fi
