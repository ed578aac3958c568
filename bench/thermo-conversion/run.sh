#!/usr/bin/env bash
# bench/thermo-conversion/run.sh BUILD_DIR: converting a large Thermo raw file (the 95 scans of
# tests/data/thermo/small2.RAW repeated 80 times, about 166 MB, read by our own decoder) with
# `ventrel -m DDS`, against a bare sqlite3 loop writing the same ms_specdata rows at SQLite's limit
# (bench/conversion_runs.sh). A file of 20 copies shows whether time and memory grow linearly. Runs are
# alternated and the best of each is kept, since the machine is shared. VENTREL_BENCH_RUNS sets the
# number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel bench_thermo bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"

"$build/bench_thermo" make "$root/tests/data/thermo/small2.RAW" 20 "$work/small.RAW"
"$build/bench_thermo" make "$root/tests/data/thermo/small2.RAW" 80 "$work/full.RAW"

compare_with_bare .RAW -m DDS
report_conversion thermo-conversion "ventrel -m DDS on small2.RAW repeated 20 and 80 times" 0.7
