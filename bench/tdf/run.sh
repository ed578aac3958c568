#!/usr/bin/env bash
# bench/tdf/run.sh BUILD_DIR: converting the generator's large timsTOF acquisition (300 MS1 frames ×
# 900 scans × about 50 peaks, 1 200 PASEF frames) with `ventrel -m DDS`, against a bare sqlite3 loop
# writing the same ms_specdata rows at SQLite's limit (bench/conversion_runs.sh). A quarter of the
# acquisition (75 cycles) shows whether time and memory grow linearly. Runs are alternated and the best
# of each is kept, since the machine is shared. VENTREL_BENCH_RUNS sets the number of runs (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-tdf-generator bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"

"$build/ventrel-tdf-generator" --size large "$work/full.d" >/dev/null
"$build/ventrel-tdf-generator" --size large --cycles 75 "$work/small.d" >/dev/null

compare_with_bare .d -m DDS
report_conversion tdf "ventrel -m DDS on generated timsTOF acquisitions (75 and 300 cycles)" 0.7
