#!/bin/sh
# zsprite as a library, checked the way a user meets it:
#  1. configure, build and install to a temporary prefix with the window and libimagequant
#     off; the command still packs with -p and refuses --make-palette;
#  2. build the examples out of tree against the installed package with find_package, and
#     composite.cpp with pkg-config; run them and check their frames (BMP files) and that each
#     answers --help and refuses an unknown option;
#  3. a project that takes the checkout with add_subdirectory, GoogleTest out of reach, and
#     builds only the engine;
#  4. a shared engine: it exports the public API and nothing of the engine's insides, and the
#     examples built against it draw the same frame.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
# Inside the checkout, so that ccache (its base the checkout) reuses the main build's objects.
work=$src/build-check
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=${CCACHE_BASEDIR:-$src};ccache"
fi
fail() { echo "check-install: $*" >&2; exit 1; }
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "failed: $*"; }; }

# 1. Install.
quiet cmake -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${launcher:+"$launcher"} \
  -DZSPRITE_GUI=OFF -DZSPRITE_BENCH=OFF -DBUILD_TESTING=OFF -DZSPRITE_IMAGEQUANT=OFF
quiet cmake --build "$work/build"
quiet cmake --install "$work/build" --prefix "$work/prefix"
prefix=$work/prefix
for f in include/zsprite/zsprite.h include/zsprite/version.h bin/zsprite \
         lib/cmake/zsprite/zspriteConfig.cmake lib/cmake/zsprite/zspriteConfigVersion.cmake \
         lib/pkgconfig/zsprite.pc; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
ls "$prefix"/lib/libzsprite_engine.* >/dev/null 2>&1 || fail "not installed: the engine library"
[ ! -e "$prefix/include/zsprite/benchmark.h" ] || fail "the scene's headers are installed"

data=$work/data
quiet "$prefix/bin/zsprite" sample "$data"
quiet "$prefix/bin/zsprite" render "$data/arab.gmx" -p "$data/arab.p16" --pic 1 -o "$data/one.png"
quiet "$prefix/bin/zsprite" pack -e X -p "$data/arab.p16" -o "$work/packed.gmx" "$data/one.png"
status=0
"$prefix/bin/zsprite" pack -e X --make-palette "$work/made.p16" -o "$work/made.gmx" \
  "$data/one.png" 2>"$work/log" || status=$?
[ "$status" -eq 2 ] || fail "--make-palette without libimagequant: exit $status, not 2"

# 2. The examples against the installed package.
quiet cmake -S examples -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" ${launcher:+"$launcher"}
quiet cmake --build "$work/examples"
PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH
[ "$(pkg-config --modversion zsprite)" = "$(sed -n 's/^#define ZSPRITE_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/zsprite/version.h")" ] \
  || fail "zsprite.pc and version.h disagree"
# shellcheck disable=SC2046
quiet c++ -std=c++17 -O2 -o "$work/composite-pc" examples/composite.cpp $(pkg-config --cflags --libs zsprite)

cd "$work"
# A frame's checksum: the third word of the example's line.
checksum() { sed -n 's/.*checksum \([0-9a-f]*\).*/\1/p'; }
# A 24-bit BMP of the given size: the magic, the width and height fields, and its length
# (rows of 3 bytes a pixel padded to 4, after 54 bytes of headers).
le32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
check_bmp() {
  [ "$(head -c 2 "$1")" = "BM" ] || fail "$1: not a BMP file"
  [ "$(le32 "$1" 18)x$(le32 "$1" 22)" = "$2x$3" ] || fail "$1: not $2x$3 pixels"
  [ "$(wc -c <"$1")" -eq $((54 + ($2 * 3 + 3) / 4 * 4 * $3)) ] || fail "$1: not the length of $2x$3 pixels"
}
a=$(examples/composite a.bmp | checksum)
b=$(ZSPRITE_SIMD=scalar examples/composite b.bmp | checksum)
c=$(./composite-pc c.bmp | checksum)
check_bmp a.bmp 320 200
[ -n "$a" ] && [ "$a" = "$b" ] && [ "$a" = "$c" ] \
  || fail "composite frames differ: find_package $a, scalar $b, pkg-config $c"
cmp -s a.bmp c.bmp || fail "composite: the pkg-config build wrote another image"
line=$(examples/draw_set "$data/arab.gmx" "$data/arab.p16" set.bmp)
size=$(echo "$line" | sed -n 's/.* \([0-9]*\)x\([0-9]*\) checksum.*/\1 \2/p')
[ -n "$size" ] || fail "draw_set: $line"
# shellcheck disable=SC2086
check_bmp set.bmp $size
[ "$(ZSPRITE_SIMD=scalar examples/draw_set "$data/arab.gmx" "$data/arab.p16" s.bmp | checksum)" = \
  "$(echo "$line" | checksum)" ] || fail "draw_set: the scalar level drew another frame"
line=$(examples/transformed "$data/arab.gmx" "$data/arab.p16" turned.bmp 3)
size=$(echo "$line" | sed -n 's/.* \([0-9]*\)x\([0-9]*\) checksum.*/\1 \2/p')
[ -n "$size" ] || fail "transformed: $line"
# shellcheck disable=SC2086
check_bmp turned.bmp $size
[ "$(ZSPRITE_SIMD=scalar examples/transformed "$data/arab.gmx" "$data/arab.p16" t.bmp 3 | checksum)" = \
  "$(echo "$line" | checksum)" ] || fail "transformed: the scalar level drew another frame"
# Every example answers --help, and refuses an option it does not know instead of taking it for
# a file name: no file of that name appears.
for e in composite draw_set transformed sdl_window; do
  [ -x "examples/$e" ] || continue
  examples/$e --help >help.txt 2>&1 || fail "$e --help: exit $?"
  grep -q "^usage: $e " help.txt || fail "$e --help printed no usage: $(head -n 1 help.txt)"
  status=0
  examples/$e --bogus >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "$e --bogus: exit $status, not 2"
  [ ! -e ./--bogus ] && [ ! -e ./--help ] || fail "$e wrote a file named after an option"
done
cd "$src"

# 3. add_subdirectory, without GoogleTest: only the engine is built.
mkdir -p "$work/sub"
cat >"$work/sub/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(user LANGUAGES CXX)
add_subdirectory("$src" zsprite)
add_executable(user user.cpp)
target_link_libraries(user PRIVATE zsprite::engine)
CMAKE
cat >"$work/sub/user.cpp" <<'CPP'
#include <cstdio>
#include <zsprite/zsprite.h>
int main() {
  auto layer = zsprite::create_layer(4, 2);
  zsprite::clear_layer(layer.get(), 0x1234);
  std::printf("%s %x\n", zsprite::version(), layer->data[7]);
}
CPP
quiet cmake -S "$work/sub" -B "$work/sub/build" -G Ninja ${launcher:+"$launcher"} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
quiet cmake --build "$work/sub/build"
[ "$("$work/sub/build/user")" = "$(pkg-config --modversion zsprite) 1234" ] || fail "add_subdirectory: user program"
targets=$(ninja -C "$work/sub/build" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')
for t in zsprite zsprite-gui surfaces_test pictures_bench; do
  if echo "$targets" | grep -q "^$t$\|/$t$"; then fail "add_subdirectory builds $t"; fi
done
[ ! -d "$work/sub/build/bin" ] || fail "add_subdirectory: zsprite set the parent's output directory"

# 4. A shared engine.
quiet cmake -S . -B "$work/shared" -G Ninja -DCMAKE_BUILD_TYPE=Release ${launcher:+"$launcher"} -DBUILD_SHARED_LIBS=ON \
  -DZSPRITE_PLATFORM=OFF -DZSPRITE_CLI=OFF -DZSPRITE_GUI=OFF -DZSPRITE_BENCH=OFF -DBUILD_TESTING=OFF
quiet cmake --build "$work/shared"
quiet cmake --install "$work/shared" --prefix "$work/shared-prefix"
so=$(ls "$work"/shared-prefix/lib/libzsprite_engine.so.* | head -n 1)
exported=$(nm -D --defined-only -C "$so" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; $2 = ""; print }')
echo "$exported" | grep -q "zsprite::draw_pic(" || fail "shared engine: draw_pic is not exported"
echo "$exported" | grep -q "zsprite::rgb565" || fail "shared engine: rgb565 is not exported"
leaked=$(echo "$exported" | grep -v "zsprite::" | grep -v "^ *_init$\|^ *_fini$" || true)
[ -z "$leaked" ] || fail "shared engine exports more than the public API: $(echo "$leaked" | head -n 5)"
echo "$exported" | grep -q "^ *zsprite::detail::" && fail "shared engine exports zsprite::detail"
quiet cmake -S examples -B "$work/shared-examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/shared-prefix" ${launcher:+"$launcher"}
quiet cmake --build "$work/shared-examples"
[ "$("$work/shared-examples/composite" "$work/d.bmp" | checksum)" = "$a" ] || fail "shared engine: another frame"

echo "check-install: installed package, examples (find_package, pkg-config), add_subdirectory and shared engine all good"
