#!/usr/bin/env bash
# bench/baf/run.sh BUILD_DIR: converting a generated BAF acquisition (3 000 spectra of 1 500 line peaks,
# read through the baf2sql stand-in) with `ventrel -m DDS`, against a bare sqlite3 loop writing the same
# ms_specdata rows at SQLite's limit (bench/conversion_runs.sh). A quarter of the acquisition (750
# spectra) shows whether time and memory grow linearly. Runs are alternated and the best of each is kept, since the machine is shared.
# VENTREL_BENCH_RUNS sets the number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-fixture bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"

for size in small full; do
  spectra=$([ "$size" = full ] && echo 3000 || echo 750)
  echo "{\"generate\": {\"scans\": $spectra, \"rt_end\": $((spectra * 2 / 5)), \"peaks\": 1500, \"seed\": 3}}" \
    >"$work/$size.json"
  "$build/ventrel-fixture" baf "$work/$size.json" "$work/$size.d" >/dev/null
done

compare_with_bare .d -m DDS
report_conversion baf "ventrel -m DDS on generated BAF acquisitions (750 and 3 000 spectra of 1 500 line peaks)" 0.7
