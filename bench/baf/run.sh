#!/usr/bin/env bash
# bench/baf/run.sh BUILD_DIR: converting a generated BAF acquisition (3 000 spectra of 1 500 line peaks,
# read through the baf2sql stand-in) with `ventrel -m DDS`, against a bare sqlite3 loop writing the same
# ms_specdata rows (bench_tdf's helper: the document's schema, the exporter's pragmas, one prepared
# INSERT, one transaction). The half-size acquisition (1 500 spectra) shows whether time and memory grow
# linearly. Runs are alternated and the best of each is kept, since the machine is shared.
# VENTREL_BENCH_RUNS sets the number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-fixture bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../conversion_runs.sh"

for size in half full; do
  spectra=$([ "$size" = full ] && echo 3000 || echo 1500)
  echo "{\"generate\": {\"scans\": $spectra, \"rt_end\": $((spectra * 2 / 5)), \"peaks\": 1500, \"seed\": 3}}" \
    >"$work/$size.json"
  "$build/ventrel-fixture" baf "$work/$size.json" "$work/$size.d" >/dev/null
done

compare_with_bare .d -m DDS

awk -v runs="$runs" -v hr="${rows[half]}" -v fr="${rows[full]}" \
    -v hc="${conv[half]}" -v hcc="${conv_cpu[half]}" -v hb="${bare[half]}" -v hbc="${bare_cpu[half]}" -v hp="${peak[half]}" \
    -v fc="${conv[full]}" -v fcc="${conv_cpu[full]}" -v fb="${bare[full]}" -v fbc="${bare_cpu[full]}" -v fp="${peak[full]}" \
    'BEGIN {
  mib = 1048576
  printf "baf benchmark: ventrel -m DDS on generated BAF acquisitions (1 500 line peaks per spectrum), best of %d runs each\n", runs
  printf "  %-34s %12s %10s %10s %12s %14s\n", "", "ms_specdata", "wall s", "cpu s", "Mpoints/s", "peak memory"
  printf "  %-34s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, half (1 500 spectra)", hr, hc, hcc, hr / hc / 1e6, hp / mib
  printf "  %-34s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, full (3 000 spectra)", fr, fc, fcc, fr / fc / 1e6, fp / mib
  printf "  %-34s %12d %10.3f %10.3f %12.3f\n", "bare sqlite3 loop, half", hr, hb, hbc, hr / hb / 1e6
  printf "  %-34s %12d %10.3f %10.3f %12.3f\n", "bare sqlite3 loop, full", fr, fb, fbc, fr / fb / 1e6
  printf "  growth from half to full: rows x%.2f, conversion time x%.2f, peak memory x%.2f\n", fr / hr, fc / hc, fp / hp
  printf "  cpu-time ratio %.3f\n", fbc / fcc
  printf "baf: ratio %.3f (target >= 0.5)\n", fb / fc
}'
