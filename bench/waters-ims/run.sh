#!/usr/bin/env bash
# bench/waters-ims/run.sh BUILD_DIR: converting a generated Waters ion-mobility acquisition (3 functions
# × 200 scans × 200 drift bins of 100 points) with `ventrel -m MSE` (reading, a table of 9 000
# collisional cross sections per drift bin, centroiding, writing), against a bare sqlite3 loop writing
# the same ms_specdata and scan_group_chunk_ccs rows (bench_tdf's helper: the document's schema, the
# exporter's pragmas, prepared INSERTs of 64 rows, one transaction). A quarter of the acquisition (50
# drift bins, so a quarter of either kind of row) shows whether time and memory grow linearly. Runs are
# alternated and the best of each is kept, since the machine is shared. VENTREL_BENCH_RUNS sets the
# number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-fixture bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"
bare_tables="ms_specdata scan_group_chunk_ccs"

# function SEED START BINS: one function of 200 empty scans over 10 minutes whose drift bins hold 100
# points each, at random places of a 20 000-point mass scale over m/z 50 to 2 000.
function_json() {
  cat <<JSON
  {"mass_range": [50, 2000], "items": {"481": "0"},
   "generate": {"scans": 200, "rt_start": $2, "rt_end": $(awk -v s="$2" 'BEGIN { print s + 10 }'), "peaks": 0},
   "drift": {"bins": $3, "time_start": 0.1, "time_step": 0.07,
             "generate": {"scale_points": 20000, "points_per_bin": 100, "seed": $1}}}
JSON
}

for size in small full; do
  bins=$([ "$size" = full ] && echo 200 || echo 50)
  {
    echo '{"functions": ['
    function_json 1 0 "$bins"
    echo ','
    function_json 2 0.01 "$bins"
    echo ','
    function_json 3 0.02 "$bins"
    echo ']}'
  } >"$work/$size.json"
  "$build/ventrel-fixture" masslynx "$work/$size.json" "$work/$size.raw" >/dev/null
done

compare_with_bare .raw -m MSE
report_conversion waters-ims "ventrel -m MSE on generated ion-mobility acquisitions (3 functions x 200 scans, 50 and 200 drift bins of 100 points)" 0.7
