#!/bin/sh
# examples/mini_game played from a script of key presses through SDL's dummy video driver: the
# walk along the path picks up its three gems (score 30), the walk up into the saw's row costs
# health, the window shows exactly the frame the engine drew, and that frame is the one drawn
# whole from nothing (so the changed rectangles held every change), every kernel level draws
# the same last frame, and the frames sent are a small part of whole ones.
#   mini_game_test.sh GAME ZSPRITE WORKDIR       (ZSPRITE: the command, which writes the font)
# Exit status 77 (skipped) when the command writes no font (a build without FreeType).
set -eu
game=$1
zsprite=$2
work=$3
mkdir -p "$work"
fail() { echo "mini_game_test: $*" >&2; exit 1; }
"$zsprite" sample "$work/data" >/dev/null || fail "zsprite sample failed"
if [ ! -e "$work/data/sans.zfont" ]; then
  echo "mini_game_test: zsprite sample wrote no font; skipped"
  exit 77
fi

cat >"$work/walk.script" <<'SCRIPT'
# right along the path, over the three gems
0 right down
150 right up
# up into the saw's row, and back
160 up down
200 up up
260 down down
300 down up
# a few steps back: he turns round
310 left down
330 left up
SCRIPT

run() { SDL_VIDEODRIVER=dummy "$@" --data "$work/data" --script "$work/walk.script" --frames 360; }
out=$(run "$game" --out "$work/last.bmp") || fail "the game failed: $out"
echo "$out"
score=$(echo "$out" | sed -n 's/.*score \([0-9]*\), health \([0-9]*\).*/\1/p')
health=$(echo "$out" | sed -n 's/.*score \([0-9]*\), health \([0-9]*\).*/\2/p')
[ "$score" = 30 ] || fail "score $score, not the three gems' 30"
[ -n "$health" ] && [ "$health" -lt 100 ] && [ "$health" -gt 0 ] || fail "health $health: the saw should have touched him, not more"
echo "$out" | grep -q "360 steps" || fail "not one world step a frame"
echo "$out" | grep -q "the window shows it: yes" || fail "the window shows another picture than the engine drew"
echo "$out" | grep -q "drawn whole it is the same: yes" || fail "the changed rectangles missed a change"
[ -s "$work/last.bmp" ] || fail "no $work/last.bmp"
checksum() { sed -n 's/.*checksum \([0-9a-f]*\).*/\1/p'; }
best=$(echo "$out" | checksum)
for level in scalar sse2; do
  other=$(ZSPRITE_SIMD=$level run "$game" | checksum)
  [ "$other" = "$best" ] || fail "$level draws another last frame ($other, not $best)"
done
share=$(echo "$out" | sed -n 's/.*whole frames [0-9]* (\([0-9.]*\)%).*/\1/p')
awk -v s="$share" 'BEGIN { exit !(s > 0 && s < 20) }' || fail "$share% of whole frames sent"
"$game" --help | grep -q "^usage: mini_game" || fail "--help"
echo "mini_game_test: score $score, health $health, the same frame at every level, $share% of whole frames sent"
