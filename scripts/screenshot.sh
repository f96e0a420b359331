#!/bin/sh
# Makes the README's screenshot, docs/zsprite-gui.png (or the file given): the real zsprite-gui
# window on a virtual X server (Xvfb), under a small window manager (openbox) for the title bar
# that shows the report, after one press of Button2 (Enter, which the window takes as a press),
# captured with its frame by ImageMagick's import.
# usage: sh scripts/screenshot.sh [OUT.png]
set -eu
cd "$(dirname "$0")/.."
out=${1:-docs/zsprite-gui.png}
fail() { echo "screenshot: $*" >&2; exit 1; }
sh scripts/deps.sh xvfb xdotool imagemagick openbox
sh scripts/configure.sh >/dev/null
cmake --build build --target zsprite zsprite-gui
build/bin/zsprite sample build/sample >/dev/null

# The first display number with no X server's lock file.
n=99
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
DISPLAY=:$n
export DISPLAY
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
gui=""
trap 'kill $gui $wm $xvfb 2>/dev/null || true' EXIT
tries=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ $tries -lt 100 ] || fail "Xvfb did not start on $DISPLAY"
  sleep 0.1
done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

QT_QPA_PLATFORM=xcb build/bin/zsprite-gui --data build/sample >/dev/null 2>&1 &
gui=$!
# The window opens after the one-second calibration and the set-up.
window=""
tries=0
while [ -z "$window" ]; do
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 || true)
  tries=$((tries + 1))
  [ $tries -lt 600 ] || fail "no window named Form1"
  kill -0 "$gui" 2>/dev/null || fail "zsprite-gui ended"
  sleep 0.1
done
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Return
# A run's report replaces the caption "Form1".
tries=0
while [ "$(xdotool getwindowname "$window")" = "Form1" ]; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || fail "the run did not finish in 120 s"
  sleep 0.1
done
sleep 0.5
import -frame -window "$window" "$out.tmp.png"
convert "$out.tmp.png" -strip "$out"
rm -f "$out.tmp.png"
echo "screenshot: $out, after one run: $(xdotool getwindowname "$window")"
