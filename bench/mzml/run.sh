#!/usr/bin/env bash
# bench/mzml/run.sh BUILD_DIR: ventrel-doc mzml exporting a document of about 10 million points,
# against a bare loop writing the same arrays base64-encoded to a file (one pass over ms_specdata).
# Runs are alternated and the best of each is kept, since the machine is shared; the peak memory is
# the worst run's, above what ventrel-doc holds right after starting (its peak running -V).
# VENTREL_BENCH_RUNS sets the number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target bench_mzml ventrel-doc 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }

points=$(field points "$("$build/bench_mzml" document "$work/document.db")")
start_rss=$(field peak_rss "$("$build/bench_mzml" run "$build/ventrel-doc" -V)")
best_export= best_bare= worst_peak=
for ((i = 0; i < runs; i++)); do
  export_run=$("$build/bench_mzml" run "$build/ventrel-doc" mzml "$work/document.db" "$work/out.mzML")
  if [ "$(field status "$export_run")" != 0 ]; then echo "ventrel-doc mzml failed" >&2; exit 1; fi
  bare=$("$build/bench_mzml" bare "$work/document.db" "$work/bare.txt")
  best_export=$(min "$(field seconds "$export_run")" "$best_export")
  best_bare=$(min "$(field seconds "$bare")" "$best_bare")
  worst_peak=$(max "$(( $(field peak_rss "$export_run") - start_rss ))" "$worst_peak")
done
mzml_bytes=$(stat -c %s "$work/out.mzML")
bare_bytes=$(stat -c %s "$work/bare.txt")

awk -v points="$points" -v runs="$runs" -v e="$best_export" -v b="$best_bare" -v peak="$worst_peak" \
    -v start="$start_rss" -v mb="$mzml_bytes" -v bb="$bare_bytes" 'BEGIN {
  mib = 1048576
  printf "mzml benchmark: %d points, best of %d runs each\n", points, runs
  printf "  %-26s %10s %12s %10s\n", "", "wall s", "Mpoints/s", "MiB out"
  printf "  %-26s %10.3f %12.3f %10.1f\n", "ventrel-doc mzml", e, points / e / 1e6, mb / mib
  printf "  %-26s %10.3f %12.3f %10.1f\n", "bare loop, base64 arrays", b, points / b / 1e6, bb / mib
  printf "  memory: ventrel-doc starts at %.1f MiB; peak above it %.1f MiB (budget 64 MiB)\n", start / mib, peak / mib
  printf "mzml: measured ventrel-doc mzml %.3f s (%.1f Mpoints/s)\n", e, points / e / 1e6
  printf "mzml: reference bare loop writing base64 arrays %.3f s\n", b
  printf "mzml: ratio %.3f (target >= 0.5)\n", b / e
}'
