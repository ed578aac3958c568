#!/usr/bin/env bash
# bench/waters-mse/run.sh BUILD_DIR: converting a generated Waters MSe acquisition (2 functions × 3 000
# profile scans of about 4 000 points holding 30 and 60 peaks) with
# `ventrel -m MSE -f AUTO` (reading, centroiding, automatic thresholds, writing), against a bare sqlite3
# loop writing the same ms_specdata rows (bench_tdf's helper: the document's schema, the exporter's
# pragmas, one prepared INSERT, one transaction). The half-size acquisition (1 500 scans per function)
# shows whether time and memory grow linearly. Runs are alternated and the best of each is kept, since
# the machine is shared. VENTREL_BENCH_RUNS sets the number of runs of each (default 3).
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

for size in half full; do
  describe "$([ "$size" = full ] && echo 3000 || echo 1500)" >"$work/$size.json"
  "$build/ventrel-fixture" masslynx "$work/$size.json" "$work/$size.raw" >/dev/null
done

compare_with_bare .raw -m MSE -f AUTO
declare -A scans
for size in half full; do
  scans[$size]=$(sqlite3 "$work/$size.db" "SELECT count(*) FROM scans")
done

# The model's size: one 16-byte point per row, plus about 200 bytes per scan (the scan, its spectrum
# header and its place in the group).
awk -v runs="$runs" -v hr="${rows[half]}" -v fr="${rows[full]}" -v hs="${scans[half]}" -v fs="${scans[full]}" \
    -v hc="${conv[half]}" -v hcc="${conv_cpu[half]}" -v hb="${bare[half]}" -v hbc="${bare_cpu[half]}" -v hp="${peak[half]}" \
    -v fc="${conv[full]}" -v fcc="${conv_cpu[full]}" -v fb="${bare[full]}" -v fbc="${bare_cpu[full]}" -v fp="${peak[full]}" \
    'BEGIN {
  mib = 1048576
  model = (fr * 16 + fs * 200) / mib
  printf "waters-mse benchmark: ventrel -m MSE -f AUTO on generated MSe acquisitions (about 4 000 profile points per scan), best of %d runs each\n", runs
  printf "  %-36s %8s %12s %10s %10s %14s\n", "", "scans", "ms_specdata", "wall s", "cpu s", "peak memory"
  printf "  %-36s %8d %12d %10.3f %10.3f %10.1f MiB\n", "conversion, half (2 x 1 500 scans)", hs, hr, hc, hcc, hp / mib
  printf "  %-36s %8d %12d %10.3f %10.3f %10.1f MiB\n", "conversion, full (2 x 3 000 scans)", fs, fr, fc, fcc, fp / mib
  printf "  %-36s %8s %12d %10.3f %10.3f\n", "bare sqlite3 loop, half", "", hr, hb, hbc
  printf "  %-36s %8s %12d %10.3f %10.3f\n", "bare sqlite3 loop, full", "", fr, fb, fbc
  printf "  growth from half to full: rows x%.2f, conversion time x%.2f, peak memory x%.2f\n", fr / hr, fc / hc, fp / hp
  printf "  memory: model about %.1f MiB, peak %.1f MiB (target <= 2 x model + 100 MiB = %.1f MiB)\n", model, fp / mib, 2 * model + 100
  printf "  cpu-time ratio %.3f\n", fbc / fcc
  printf "waters-mse: ratio %.3f (target >= 0.25)\n", fb / fc
}'
