#!/usr/bin/env bash
# bench/thermo/run.sh BUILD_DIR: decoding every scan of a large Thermo raw file (the 95 scans of
# tests/data/thermo/small2.RAW repeated 80 times, about 166 MB) into memory, against a bare loop reading
# the same data packet bytes. A file of 40 copies shows whether time and memory grow with the file:
# the decoder keeps one scan's points at a time, so its peak memory should hardly grow. Runs are
# alternated and the best of each is kept, since the machine is shared; VENTREL_BENCH_RUNS sets the
# number of runs (default 3). CPU time is the measure: wall time on a loaded machine counts waiting too.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${VENTREL_BENCH_RUNS:-3}
if ! log=$(cmake --build "$build" --target bench_thermo 2>&1); then echo "$log" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }

declare -A points bytes dcpu dwall bcpu open peak
for copies in 40 80; do
  "$build/bench_thermo" make "$root/tests/data/thermo/small2.RAW" "$copies" "$work/$copies.RAW"
  for ((i = 0; i < runs; i++)); do
    d=$("$build/bench_thermo" decode "$work/$copies.RAW")
    b=$("$build/bench_thermo" bare "$work/$copies.RAW")
    points[$copies]=$(($(field profile_points "$d") + $(field peaks "$d")))
    bytes[$copies]=$(field bytes "$b")
    dcpu[$copies]=$(min "$(field cpu_seconds "$d")" "${dcpu[$copies]:-}")
    dwall[$copies]=$(min "$(field seconds "$d")" "${dwall[$copies]:-}")
    bcpu[$copies]=$(min "$(field cpu_seconds "$b")" "${bcpu[$copies]:-}")
    open[$copies]=$(max "$(field rss_after_open "$d")" "${open[$copies]:-}")
    peak[$copies]=$(max "$(field peak_rss "$d")" "${peak[$copies]:-}")
  done
  rm -f "$work/$copies.RAW"
done

awk -v runs="$runs" \
    -v hp="${points[40]}" -v hb="${bytes[40]}" -v hd="${dcpu[40]}" -v hw="${dwall[40]}" -v hr="${bcpu[40]}" -v ho="${open[40]}" -v hm="${peak[40]}" \
    -v fp="${points[80]}" -v fb="${bytes[80]}" -v fd="${dcpu[80]}" -v fw="${dwall[80]}" -v fr="${bcpu[80]}" -v fo="${open[80]}" -v fm="${peak[80]}" \
    'BEGIN {
  mib = 1048576
  printf "thermo benchmark: decoding every scan of small2.RAW repeated 40 and 80 times, best of %d runs each\n", runs
  printf "  %-22s %12s %10s %10s %12s %12s %12s\n", "", "points", "MB read", "cpu s", "Mpoints/s", "after open", "peak memory"
  printf "  %-22s %12d %10.1f %10.3f %12.1f %8.1f MiB %8.1f MiB\n", "decode, 40 copies", hp, hb / 1e6, hd, hp / hd / 1e6, ho / mib, hm / mib
  printf "  %-22s %12d %10.1f %10.3f %12.1f %8.1f MiB %8.1f MiB\n", "decode, 80 copies", fp, fb / 1e6, fd, fp / fd / 1e6, fo / mib, fm / mib
  printf "  %-22s %12s %10.1f %10.3f %12s\n", "bare read, 40 copies", "", hb / 1e6, hr, ""
  printf "  %-22s %12s %10.1f %10.3f %12s\n", "bare read, 80 copies", "", fb / 1e6, fr, ""
  printf "  wall time of decoding (machine load included): %.3f s and %.3f s\n", hw, fw
  printf "  growth from 40 to 80 copies: points x%.2f, decoding time x%.2f, peak memory x%.2f\n", fp / hp, fd / hd, fm / hm
  printf "thermo: measured decoding %.1f Mpoints/s (%.3f s cpu), peak %.1f MiB\n", fp / fd / 1e6, fd, fm / mib
  printf "thermo: reference bare read of the packet bytes %.3f s cpu\n", fr
  printf "thermo: ratio %.3f (target >= 0.05)\n", fr / fd
}'
