#!/usr/bin/env bash
# bench/export/run.sh BUILD_DIR: the exporter against a bare sqlite3 loop writing the same ms_specdata
# rows (same schema, pragmas, one transaction). Runs are alternated and the best of each is kept, since
# the machine is shared. VENTREL_BENCH_RUNS sets the number of runs of each (default 5).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-5}
if ! log=$(cmake --build "$build" --target bench_export 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }

best_exp= best_exp_cpu= best_bare= best_bare_cpu= worst_peak=
for ((i = 0; i < runs; i++)); do
  exp=$("$build/bench_export" exporter "$work/exporter.db")
  bare=$("$build/bench_export" bare "$work/bare.db")
  best_exp=$(min "$(field seconds "$exp")" "$best_exp")
  best_exp_cpu=$(min "$(field cpu_seconds "$exp")" "$best_exp_cpu")
  best_bare=$(min "$(field seconds "$bare")" "$best_bare")
  best_bare_cpu=$(min "$(field cpu_seconds "$bare")" "$best_bare_cpu")
  worst_peak=$(max "$(( $(field peak_rss "$exp") - $(field rss_before "$exp") ))" "$worst_peak")
  rm -f "$work"/*.db
done
points=$(field points "$exp")
model=$(field model_rss "$exp")
bare_peak=$(( $(field peak_rss "$bare") - $(field rss_before "$bare") ))

awk -v points="$points" -v runs="$runs" -v e="$best_exp" -v ec="$best_exp_cpu" -v b="$best_bare" -v bc="$best_bare_cpu" \
    -v model="$model" -v peak="$worst_peak" -v barepeak="$bare_peak" 'BEGIN {
  mib = 1048576
  printf "export benchmark: %d points into a new document, best of %d runs each\n", points, runs
  printf "  %-20s %10s %10s %12s\n", "", "wall s", "cpu s", "Mpoints/s"
  printf "  %-20s %10.3f %10.3f %12.3f\n", "ventrel exporter", e, ec, points / e / 1e6
  printf "  %-20s %10.3f %10.3f %12.3f\n", "bare sqlite3 loop", b, bc, points / b / 1e6
  printf "  cpu-time ratio %.3f\n", bc / ec
  printf "  memory: model %.1f MiB resident; peak above it: exporter %.1f MiB (budget 64 MiB), bare loop %.1f MiB\n",
         model / mib, peak / mib, barepeak / mib
  printf "export: ratio %.3f (target >= 0.85)\n", b / e
}'
