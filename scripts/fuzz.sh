#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS (default 60) on the committed
# seed corpus; new inputs go to build-fuzz/corpus, crashes to build-fuzz/crashes.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
sh scripts/deps.sh clang libclang-rt-14-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZSPRITE_FUZZ=ON -DZSPRITE_GUI=OFF -DZSPRITE_BENCH=OFF >/dev/null
targets=$(ls fuzz/corpus)
for t in $targets; do cmake --build build-fuzz --target "${t}_fuzz"; done
mkdir -p build-fuzz/crashes
for t in $targets; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "fuzzing $t for ${seconds}s"
  build-fuzz/bin/"${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/${t}-" "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
