#!/bin/sh
# peers_bench's counting mode (bench/counting.h), which the ARM instruction counts rest on: with
# --count=N every case the program registers runs exactly N iterations and reports the
# destination pixels of one (the counter `pixels`). A case registered past the counting mode
# runs as many iterations as the timer asks for, and its count is not of N iterations.
#   peers_counting_test.sh PEERS_BENCH WORKDIR
set -eu
bench=$1
mkdir -p "$2"
out=$2/peers_counting.csv
n=2
"$bench" --count=$n --benchmark_out="$out" --benchmark_out_format=csv >/dev/null
awk -F, -v n=$n '
  $1 == "name" { for (i = 1; i <= NF; ++i) if ($i == "\"pixels\"") p = i; table = 1; next }
  !table { next }  # the run'"'"'s context above the table
  {
    ++cases
    if ($2 != n || !p || $p + 0 <= 0) {
      printf "peers_counting_test: %s ran %s iterations, pixels \"%s\" (--count=%d)\n", $1, $2,
             p ? $p : "", n
      ++bad
    }
  }
  END {
    if (!cases) { print "peers_counting_test: no cases in the output"; exit 1 }
    if (bad) { printf "peers_counting_test: %d of %d cases not counted\n", bad, cases; exit 1 }
    printf "peers_counting_test: %d cases, %d iterations each\n", cases, n
  }' "$out"
