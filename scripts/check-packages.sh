#!/bin/sh
# The Debian packages checked the way a user meets them, then removed again. As root:
#  1. make them (scripts/package.sh), check that each holds every file it should (and that
#     zsprite recommends bash-completion), and install them with dpkg, their dependencies
#     with apt-get;
#  2. the man pages (every command and option of zsprite's help is in zsprite(1)), the
#     programs' versions from /usr/bin, and the bash completion;
#  3. the examples built against /usr with find_package and with pkg-config, run, and their
#     frames compared; sdl_window's frames through SDL's dummy video driver (at most 60 a
#     second) against the same frames drawn without SDL;
#  4. lintian: no error, and each warning listed with its reason in docs/packages.md;
#  5. dpkg -r of both packages, whatever failed before.
# Refuses to start when either package is installed already, so that it removes only its own;
# packages a killed check left behind (its mark is still there) are removed first.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
fail() { echo "check-packages: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs the packages)"
# Written before the install and deleted after the removal: a check killed in between
# (no EXIT trap runs on SIGKILL) leaves it, and the next check knows the packages are its own.
mark=/var/lib/zsprite-check-packages.installed
installed() {
  case $(dpkg-query -W -f '${Status}' "$1" 2>/dev/null) in
    "" | *not-installed | *config-files) return 1 ;;
    *) return 0 ;;
  esac
}
if [ -e "$mark" ]; then
  echo "check-packages: removing the packages an interrupted check left installed"
  dpkg -r zsprite libzsprite-dev >/dev/null 2>&1 || true
  rm -f "$mark"
fi
for p in zsprite libzsprite-dev; do
  if installed "$p"; then fail "$p is installed already; remove it first (dpkg -r $p)"; fi
done

sh scripts/deps.sh lintian man-db bash-completion
sh scripts/package.sh
version=$(sed -n 's/^project(zsprite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
arch=$(dpkg --print-architecture)
debs="build/zsprite_${version}-1_${arch}.deb build/libzsprite-dev_${version}-1_${arch}.deb"
for d in $debs; do [ -e "$d" ] || fail "not made: $d"; done

# What each package must hold, before anything is installed: a build configured without the
# window, or an install rule lost, would otherwise make a package that lacks part of itself.
holds() {
  listing=$(dpkg-deb -c "$1" | awk '{ print substr($6, 2) }')
  shift
  for f in "$@"; do
    echo "$listing" | grep -qx "$f" || fail "$(basename "$deb") lacks $f"
  done
}
deb=build/zsprite_${version}-1_${arch}.deb
holds "$deb" /usr/bin/zsprite /usr/bin/zsprite-gui \
  /usr/share/man/man1/zsprite.1.gz /usr/share/man/man1/zsprite-gui.1.gz \
  /usr/share/bash-completion/completions/zsprite \
  /usr/share/doc/zsprite/copyright /usr/share/doc/zsprite/changelog.Debian.gz
dpkg-deb -f "$deb" Recommends | grep -qw bash-completion || fail "$(basename "$deb") does not recommend bash-completion"
deb=build/libzsprite-dev_${version}-1_${arch}.deb
# shellcheck disable=SC2046
holds "$deb" $(for h in include/zsprite/*.h; do echo "/usr/$h"; done) /usr/include/zsprite/version.h \
  /usr/lib/libzsprite_engine.a /usr/lib/pkgconfig/zsprite.pc \
  /usr/lib/cmake/zsprite/zspriteConfig.cmake /usr/lib/cmake/zsprite/zspriteConfigVersion.cmake \
  /usr/share/doc/libzsprite-dev/copyright /usr/share/doc/libzsprite-dev/changelog.Debian.gz

work=$src/build-packages
rm -rf "$work"
mkdir -p "$work"
remove() {
  status=$?
  dpkg -r zsprite libzsprite-dev >/dev/null 2>&1 || true
  installed zsprite || installed libzsprite-dev || rm -f "$mark"
  rm -rf "$work"
  exit $status
}
trap remove EXIT
trap 'exit 1' INT TERM
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "failed: $*"; }; }

# 1. Install: dpkg leaves missing dependencies unconfigured, apt-get -f brings them.
echo "$src" >"$mark"
# shellcheck disable=SC2086
if ! dpkg -i $debs >"$work/log" 2>&1; then
  quiet env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q
fi
for p in zsprite libzsprite-dev; do
  dpkg-query -W -f '${Status}' "$p" | grep -q "install ok installed" || fail "$p did not install"
done

# 2. From /usr: versions, man pages, completion.
[ "$(/usr/bin/zsprite --version)" = "zsprite $version" ] || fail "zsprite --version: $(/usr/bin/zsprite --version)"
[ "$(/usr/bin/zsprite-gui --version)" = "zsprite-gui $version" ] || fail "zsprite-gui --version"
for page in zsprite zsprite-gui; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
  man "$page" 2>/dev/null | head -n 5 | grep -q "^NAME" || fail "man $page has no NAME section"
done
MANWIDTH=200 man zsprite 2>/dev/null >"$work/zsprite.txt"
MANWIDTH=200 man zsprite-gui 2>/dev/null >"$work/zsprite-gui.txt"
grep -q "^OPTIONS" "$work/zsprite-gui.txt" || fail "zsprite-gui(1) has no OPTIONS"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  /usr/share/man/man1/zsprite.1.gz 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "groff warnings in zsprite(1): $warnings"
commands=$(/usr/bin/zsprite --help | awk '/^[^ ].*:$/ { c = ($0 == "Commands:"); next } c && /^  [a-z]/ { print $1 }')
for c in $commands; do
  grep -q "^ *$c\$" "$work/zsprite.txt" || fail "zsprite(1) has no section on $c"
  for o in $(/usr/bin/zsprite "$c" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' ' '); do
    grep -q -- "$o" "$work/zsprite.txt" || fail "zsprite(1) does not mention $c $o"
  done
done
grep -q "^EXIT STATUS" "$work/zsprite.txt" || fail "zsprite(1) has no EXIT STATUS"
completion=/usr/share/bash-completion/completions/zsprite
[ -e "$completion" ] || fail "no bash completion"
completed=$(bash -c '. /usr/share/bash-completion/bash_completion; . '"$completion"'
  COMP_WORDS=(zsprite pack --enc); COMP_CWORD=2; COMP_LINE="zsprite pack --enc"; COMP_POINT=18
  _zsprite; echo "${COMPREPLY[*]}"
  COMP_WORDS=(zsprite pack -e ""); COMP_CWORD=3; COMP_LINE="zsprite pack -e "; COMP_POINT=16
  _zsprite; echo "${COMPREPLY[*]}"
  COMP_WORDS=(zsprite bench --simd ""); COMP_CWORD=3; COMP_LINE="zsprite bench --simd "; COMP_POINT=21
  _zsprite; echo "${COMPREPLY[*]}"')
levels=$(/usr/bin/zsprite bench --help | sed -n 's/.*--simd LEVEL *Kernel level: \([a-z0-9, ]*\) (.*/\1/p' | tr -d ,)
[ -n "$levels" ] || fail "zsprite bench --help names no kernel levels"
[ "$completed" = "$(printf '%s\n%s\n%s' --encoding 'A C M Q S X' "$levels")" ] ||
  fail "bash completion gave: $completed"
grep -q -- "--data" "$work/zsprite-gui.txt" || fail "zsprite-gui(1) does not mention --data"

# 3. The examples against /usr: find_package without a prefix path, and pkg-config.
data=$work/data
quiet /usr/bin/zsprite sample "$data"
quiet cmake -S examples -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release
quiet cmake --build "$work/examples"
[ "$(pkg-config --modversion zsprite)" = "$version" ] || fail "pkg-config --modversion zsprite"
# shellcheck disable=SC2046
quiet c++ -std=c++17 -O2 -o "$work/composite-pc" examples/composite.cpp $(pkg-config --cflags --libs zsprite)
cd "$work"
checksum() { sed -n 's/.*checksum \([0-9a-f]*\).*/\1/p'; }
a=$(examples/composite a.bmp | checksum)
b=$(./composite-pc b.bmp | checksum)
[ -n "$a" ] && [ "$a" = "$b" ] && cmp -s a.bmp b.bmp || fail "composite: find_package $a, pkg-config $b"
examples/draw_set "$data/arab.gmx" "$data/arab.p16" set.bmp | grep -q checksum || fail "draw_set"
[ -x examples/sdl_window ] || fail "sdl_window was not built (is libsdl2-dev installed?)"
frames=90
window=$(SDL_VIDEODRIVER=dummy examples/sdl_window --data "$data" --frames $frames --out window.bmp) \
  || fail "sdl_window: $window"
plain=$(examples/sdl_window --data "$data" --frames $frames --no-window --out plain.bmp)
echo "$window" | grep -q "^sdl_window: $frames frames in" || fail "sdl_window: $window"
[ "$(echo "$window" | checksum)" = "$(echo "$plain" | checksum)" ] || fail "sdl_window: $window / $plain"
cmp -s window.bmp plain.bmp || fail "sdl_window: the window shows another picture than the engine drew"
# The window's frames are capped at 60 a second by default.
fps=$(echo "$window" | sed -n 's/.*(\([0-9.]*\) fps).*/\1/p')
awk -v fps="$fps" 'BEGIN { exit !(fps > 0 && fps <= 61) }' || fail "sdl_window ran at $fps fps, not at most 60"
# A picture, not a blank: many colours in it (640 pixels of 3 bytes fill rows without padding).
colours=$(tail -c +55 plain.bmp | od -An -v -tx1 -w3 | sort -u | wc -l)
[ "$colours" -gt 100 ] || fail "sdl_window: only $colours colours in the frame"
cd "$src"

# 4. lintian: errors fail; each warning's tag must be in docs/packages.md with its reason.
# shellcheck disable=SC2086
lintian --no-tag-display-limit $debs >"$work/lintian" 2>&1 || true
if grep -q "^E: " "$work/lintian"; then cat "$work/lintian" >&2; fail "lintian errors"; fi
for tag in $(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u); do
  grep -q "\`$tag\`" docs/packages.md || fail "lintian warning $tag is not in docs/packages.md"
done

echo "check-packages: zsprite and libzsprite-dev $version installed, man pages, completion, examples (find_package, pkg-config, SDL2 window), lintian ($(grep -c "^W: " "$work/lintian") warnings, all listed) good; removing them"
