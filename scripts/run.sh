#!/bin/sh
# Builds the project, writes the sample data into the build tree and runs the benchmark there:
# prints the timing report and writes the last frame to build/sample/frame.png, then says where
# that is and what to try next.
set -eu
caller=$(pwd)
cd "$(dirname "$0")/.."
# Paths as the caller types them: relative when run from the checkout, else absolute.
at=""
[ "$caller" = "$(pwd)" ] || at="$(pwd)/"
sh scripts/deps.sh
sh scripts/configure.sh
cmake --build build
build/bin/zsprite sample build/sample
build/bin/zsprite bench --data build/sample --png build/sample/frame.png
cat <<EOT

The last frame of the run is ${at}build/sample/frame.png. To try next:
  ${at}build/bin/zsprite-gui --data ${at}build/sample
      the window: each press of Button2 (or Enter) renders 30 frames and times them
  ${at}build/bin/zsprite render ${at}build/sample/arab.gmx -o ${at}build/sample/sheet.png
      the sample set's 40 pictures drawn by the engine on one sheet
  ${at}build/bin/zsprite bench --data ${at}build/sample --compare --chart ${at}build/sample/compare.png
      every kernel level of this processor side by side, as a table and a bar chart
  ${at}build/bin/zsprite --help
      every command; docs/cli.md has every option
EOT
