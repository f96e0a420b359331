#!/bin/sh
# The whole benchmark with drawing forms on and off, side by side: for each sample encoding
# given (default X and A), ROUNDS alternating rounds of `zsprite bench --runs 10 --json` per
# setting, then the median over all runs of the draw stage and of the run's total (the sum of
# its stages), in milliseconds.
# usage: sh scripts/bench-forms.sh [ROUNDS] [ENCODING...]
set -e
cd "$(dirname "$0")/.."
rounds=${1:-3}
[ $# -gt 0 ] && shift
encodings=${*:-X A}
for e in $encodings; do
  dir=build/forms-bench-$e
  build/bin/zsprite sample "$dir" --encoding "$e" > /dev/null
  for r in $(seq "$rounds"); do
    ZSPRITE_FORMS=on build/bin/zsprite bench --data "$dir" --runs 10 --json > "$dir/on-$r.json"
    ZSPRITE_FORMS=off build/bin/zsprite bench --data "$dir" --runs 10 --json > "$dir/off-$r.json"
  done
  python3 - "$dir" "$e" "$rounds" <<'PY'
import json, statistics, sys
d, e, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
def stats(setting):
    runs = [run for r in range(1, rounds + 1) for run in json.load(open(f"{d}/{setting}-{r}.json"))["runs"]]
    return (statistics.median(run["draw"] for run in runs) * 1e3,
            statistics.median(sum(run.values()) for run in runs) * 1e3, len(runs))
on, off = stats("on"), stats("off")
print(f"'{e}': draw {on[0]:.3f} ms with forms, {off[0]:.3f} ms from streams ({off[0] / on[0]:.2f}x); "
      f"total {on[1]:.2f} ms / {off[1]:.2f} ms ({off[1] / on[1]:.2f}x); medians of {on[2]} runs each")
PY
done
