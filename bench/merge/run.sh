#!/usr/bin/env bash
# bench/merge/run.sh BUILD_DIR: SQLMerger merging two documents of about 3.4 million points each,
# against bare sqlite3 calls doing the same copy and then, at SQLite's limit, one INSERT … SELECT per
# table from the attached second document with the ids shifted in SQL.
# Runs are alternated and the best of each is kept, since the machine is shared.
# VENTREL_BENCH_RUNS sets the number of runs of each (default 5).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-5}
if ! log=$(cmake --build "$build" --target bench_merge 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }

prepared=$("$build/bench_merge" prepare "$work")
best_ventrel= best_bare=
for ((i = 0; i < runs; i++)); do
  ventrel=$("$build/bench_merge" ventrel "$work")
  bare=$("$build/bench_merge" bare "$work")
  best_ventrel=$(min "$(field seconds "$ventrel")" "$best_ventrel")
  best_bare=$(min "$(field seconds "$bare")" "$best_bare")
  if [ "$(field file_bytes "$ventrel")" != "$(field file_bytes "$bare")" ]; then
    echo "merge outputs differ in size: ventrel $(field file_bytes "$ventrel"), bare $(field file_bytes "$bare")" >&2
    exit 1
  fi
  rm -f "$work"/*_out.db
done

awk -v a="$(field points_a "$prepared")" -v b="$(field points_b "$prepared")" -v runs="$runs" \
    -v v="$best_ventrel" -v r="$best_bare" -v bytes="$(field file_bytes "$ventrel")" 'BEGIN {
  printf "merge benchmark: %d + %d points, output %.1f MiB, best of %d runs each\n", a, b, bytes / 1048576, runs
  printf "  %-22s %10s %18s\n", "", "wall s", "Mpoints merged/s"
  printf "  %-22s %10.3f %18.3f\n", "ventrel SQLMerger", v, b / v / 1e6
  printf "  %-22s %10.3f %18.3f\n", "bare INSERT ... SELECT", r, b / r / 1e6
  printf "merge: measured SQLMerger %.3f s (%.2f Mpoints merged/s)\n", v, b / v / 1e6
  printf "merge: reference bare INSERT ... SELECT %.3f s (%.2f Mpoints merged/s)\n", r, b / r / 1e6
  printf "merge: ratio %.3f (target >= 0.9)\n", r / v
}'
