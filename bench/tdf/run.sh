#!/usr/bin/env bash
# bench/tdf/run.sh BUILD_DIR: converting the generator's large timsTOF acquisition (300 MS1 frames ×
# 900 scans × about 50 peaks, 1 200 PASEF frames) with `ventrel -m DDS`, against a bare sqlite3 loop
# writing the same ms_specdata rows (the document's schema, the exporter's pragmas, one transaction).
# The half-size acquisition (150 cycles) shows whether time and memory grow linearly. Runs are
# alternated and the best of each is kept, since the machine is shared. VENTREL_BENCH_RUNS sets the
# number of runs of each (default 3).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target ventrel ventrel-tdf-generator bench_tdf 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }

"$build/ventrel-tdf-generator" --size large "$work/full.d" >/dev/null
"$build/ventrel-tdf-generator" --size large --cycles 150 "$work/half.d" >/dev/null

# convert SIZE: one conversion of SIZE.d, its measurement on stdout.
convert() {
  rm -f "$work/$1.db"
  local m
  m=$("$build/bench_tdf" measure "$build/ventrel" -q -m DDS "$work/$1.d" "$work/$1.db")
  if [ "$(field status "$m")" != 0 ]; then
    echo "conversion of $1.d failed:" >&2
    "$build/ventrel" -m DDS "$work/$1.d" "$work/$1-again.db" >&2 || true
    exit 1
  fi
  echo "$m"
}

declare -A conv conv_cpu peak bare bare_cpu rows
for size in half full; do
  for ((i = 0; i < runs; i++)); do
    c=$(convert "$size")
    b=$("$build/bench_tdf" bare "$work/$size.db" "$work/$size-bare.db")
    conv[$size]=$(min "$(field seconds "$c")" "${conv[$size]:-}")
    conv_cpu[$size]=$(min "$(field cpu_seconds "$c")" "${conv_cpu[$size]:-}")
    peak[$size]=$(max "$(field peak_rss "$c")" "${peak[$size]:-}")
    bare[$size]=$(min "$(field seconds "$b")" "${bare[$size]:-}")
    bare_cpu[$size]=$(min "$(field cpu_seconds "$b")" "${bare_cpu[$size]:-}")
    rows[$size]=$(field rows "$b")
    rm -f "$work/$size-bare.db"
  done
done

awk -v runs="$runs" -v hr="${rows[half]}" -v fr="${rows[full]}" \
    -v hc="${conv[half]}" -v hcc="${conv_cpu[half]}" -v hb="${bare[half]}" -v hbc="${bare_cpu[half]}" -v hp="${peak[half]}" \
    -v fc="${conv[full]}" -v fcc="${conv_cpu[full]}" -v fb="${bare[full]}" -v fbc="${bare_cpu[full]}" -v fp="${peak[full]}" \
    'BEGIN {
  mib = 1048576
  printf "tdf benchmark: ventrel -m DDS on generated timsTOF acquisitions, best of %d runs each\n", runs
  printf "  %-34s %12s %10s %10s %12s %14s\n", "", "ms_specdata", "wall s", "cpu s", "Mpoints/s", "peak memory"
  printf "  %-34s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, half (150 cycles)", hr, hc, hcc, hr / hc / 1e6, hp / mib
  printf "  %-34s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, full (300 cycles)", fr, fc, fcc, fr / fc / 1e6, fp / mib
  printf "  %-34s %12d %10.3f %10.3f %12.3f\n", "bare sqlite3 loop, half", hr, hb, hbc, hr / hb / 1e6
  printf "  %-34s %12d %10.3f %10.3f %12.3f\n", "bare sqlite3 loop, full", fr, fb, fbc, fr / fb / 1e6
  printf "  growth from half to full: rows x%.2f, conversion time x%.2f, peak memory x%.2f\n", fr / hr, fc / hc, fp / hp
  printf "  cpu-time ratio %.3f\n", fbc / fcc
  printf "tdf: ratio %.3f (target >= 0.3)\n", fb / fc
}'
