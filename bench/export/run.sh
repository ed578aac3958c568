#!/usr/bin/env bash
# bench/export/run.sh BUILD_DIR: the exporter against a bare sqlite3 loop writing the same ms_specdata
# rows at SQLite's limit (same schema, pragmas, one transaction, 64 rows per INSERT), for a new document and for an append of 1 million
# points to a document of 1 million points (exporter and bare loop under a rollback journal, and the
# bare loop without one: what the journal costs). Runs are alternated and the best of each is kept,
# since the machine is shared. VENTREL_BENCH_RUNS sets the number of runs of each (default 5).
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
# Appends: each run starts from a copy of the same 1-million-point document (copying is not timed).
"$build/bench_export" base "$work/base.db" >/dev/null
best_app= best_app_journal= best_app_off=
for ((i = 0; i < runs; i++)); do
  cp "$work/base.db" "$work/append.db"
  app=$("$build/bench_export" append-exporter "$work/append.db")
  cp "$work/base.db" "$work/append.db"
  journal=$("$build/bench_export" append-bare "$work/append.db" delete)
  cp "$work/base.db" "$work/append.db"
  off=$("$build/bench_export" append-bare "$work/append.db" off)
  best_app=$(min "$(field seconds "$app")" "$best_app")
  best_app_journal=$(min "$(field seconds "$journal")" "$best_app_journal")
  best_app_off=$(min "$(field seconds "$off")" "$best_app_off")
done
app_points=$(field points "$app")

points=$(field points "$exp")
model=$(field model_rss "$exp")
bare_peak=$(( $(field peak_rss "$bare") - $(field rss_before "$bare") ))

awk -v points="$points" -v runs="$runs" -v e="$best_exp" -v ec="$best_exp_cpu" -v b="$best_bare" -v bc="$best_bare_cpu" \
    -v model="$model" -v peak="$worst_peak" -v barepeak="$bare_peak" \
    -v ap="$app_points" -v a="$best_app" -v aj="$best_app_journal" -v ao="$best_app_off" 'BEGIN {
  mib = 1048576
  printf "export benchmark: %d points into a new document, best of %d runs each\n", points, runs
  printf "  %-20s %10s %10s %12s\n", "", "wall s", "cpu s", "Mpoints/s"
  printf "  %-20s %10.3f %10.3f %12.3f\n", "ventrel exporter", e, ec, points / e / 1e6
  printf "  %-20s %10.3f %10.3f %12.3f\n", "bare multi-row loop", b, bc, points / b / 1e6
  printf "  cpu-time ratio %.3f\n", bc / ec
  printf "  memory: model %.1f MiB resident; peak above it: exporter %.1f MiB (budget 64 MiB), bare loop %.1f MiB\n",
         model / mib, peak / mib, barepeak / mib
  printf "append benchmark: %d points appended to a document of as many, best of %d runs each\n", ap, runs
  printf "  %-32s %10s\n", "", "wall s"
  printf "  %-32s %10.3f\n", "ventrel exporter (journal)", a
  printf "  %-32s %10.3f\n", "bare loop, rollback journal", aj
  printf "  %-32s %10.3f\n", "bare loop, no journal", ao
  printf "  append ratio %.3f (bare loop with journal / exporter); the journal costs %.1f%% (bare loops)\n",
         aj / a, (aj / ao - 1) * 100
  printf "export: measured exporter %.3f s (%.2f Mpoints/s), peak %.1f MiB above the model\n", e, points / e / 1e6, peak / mib
  printf "export: reference bare multi-row INSERT %.3f s (%.2f Mpoints/s)\n", b, points / b / 1e6
  printf "export: condition peak memory above the model %.1f MiB within 64 MiB %s\n", peak / mib, (peak <= 64 * mib) ? "holds" : "does not hold"
  printf "export: condition append at %.3f of the bare loop under the same journal %s\n", aj / a, (aj / a >= 0.9) ? "holds" : "does not hold"
  printf "export: ratio %.3f (target >= 0.9)\n", b / e
}'
