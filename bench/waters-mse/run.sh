#!/usr/bin/env bash
# bench/waters-mse/run.sh BUILD_DIR: converting a generated Waters MSe acquisition (2 functions × 3 000
# profile scans of about 4 000 points holding 30 and 60 peaks) with
# `ventrel -m MSE -f AUTO` (reading, centroiding, automatic thresholds, writing), against a bare sqlite3
# loop writing the same ms_specdata rows at SQLite's limit (bench/conversion_runs.sh). A quarter of the
# acquisition (750 scans per function) shows whether time and memory grow linearly. Runs are alternated
# and the best of each is kept, since the machine is shared. VENTREL_BENCH_RUNS sets the number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-fixture bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"

# describe SCANS: the acquisition's description, SCANS profile scans per function over 30 minutes. Every
# scan holds all of its function's peaks (their retention-time width is the run's length): 30 peaks of
# 133 points in function 1, 60 peaks of 67 points in function 2, about 4 000 points either way.
describe() {
  cat <<JSON
{"functions": [
  {"continuum": true, "mass_range": [100, 1200], "items": {"462": 6},
   "generate": {"scans": $1, "rt_end": 30, "rt_width": 30, "peaks": 30, "points_per_peak": 133,
                "peak_width": 0.03, "seed": 1}},
  {"continuum": true, "mass_range": [50, 1200], "items": {"462": 30},
   "generate": {"scans": $1, "rt_start": 0.005, "rt_end": 30.005, "rt_width": 30, "peaks": 60,
                "points_per_peak": 67, "peak_width": 0.03, "seed": 2}}
], "lock_mass": {"reference": 556.2771}}
JSON
}

for size in small full; do
  describe "$([ "$size" = full ] && echo 3000 || echo 750)" >"$work/$size.json"
  "$build/ventrel-fixture" masslynx "$work/$size.json" "$work/$size.raw" >/dev/null
done

compare_with_bare .raw -m MSE -f AUTO
report_conversion waters-mse "ventrel -m MSE -f AUTO on generated MSe acquisitions (2 x 750 and 2 x 3 000 profile scans of about 4 000 points)" 0.7
# Centroiding makes the output some 85 times smaller than the input: against a bare loop writing one
# row per execution, the reference this conversion was first measured against (best of as many runs as
# the conversion had, like every other figure here).
one_row="" one_row_cpu=""
for ((i = 0; i < runs; i++)); do
  b=$("$build/bench_tdf" bare "$work/full.db" "$work/one-row.db" --rows-per-statement=1)
  one_row=$(min "$(field seconds "$b")" "$one_row")
  one_row_cpu=$(min "$(field cpu_seconds "$b")" "$one_row_cpu")
  rm -f "$work/one-row.db"
done
awk -v b="$one_row" -v c="${conv[full]}" -v bc="$one_row_cpu" -v cc="${conv_cpu[full]}" 'BEGIN {
  printf "waters-mse: condition against a bare loop of one row per execution: ratio %.3f, cpu-time ratio %.3f (target >= 0.25) %s\n",
         b / c, bc / cc, (b / c >= 0.25) ? "holds" : "does not hold"
}'
