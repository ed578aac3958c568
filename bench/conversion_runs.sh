# Sourced by the end-to-end benchmarks that set a conversion against a bare sqlite3 loop writing the
# same rows (bench_tdf's `measure` and `bare`). The caller sets build, work and runs, and has written its
# inputs as $work/small<SUFFIX> and $work/full<SUFFIX>, the full input four times the small one;
# bare_tables may name the tables the bare loop writes (blank-separated; ms_specdata when unset).
#
# The bare loop writes at SQLite's limit: prepared INSERTs of 64 rows each, the document's schema and
# pragmas, one transaction. The ratio is the bare loop's wall time over the conversion's, at full size.

field() { sed -n "s/^$1=//p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }

# convert_measured SIZE SUFFIX ARGS...: one conversion of $work/SIZE<SUFFIX> into $work/SIZE.db with
# `ventrel -q ARGS...`, its measurement on stdout; a failed conversion is shown and ends the benchmark.
convert_measured() {
  local size=$1 suffix=$2 m
  shift 2
  rm -f "$work/$size.db"
  m=$("$build/bench_tdf" measure "$build/ventrel" -q "$@" "$work/$size$suffix" "$work/$size.db")
  if [ "$(field status "$m")" != 0 ]; then
    echo "conversion of $size$suffix failed:" >&2
    "$build/ventrel" "$@" "$work/$size$suffix" "$work/$size-again.db" >&2 || true
    exit 1
  fi
  echo "$m"
}

# compare_with_bare SUFFIX ARGS...: converts small and full `runs` times each, alternating with the bare
# loop on the conversion's rows, and keeps the best times and the highest peak memory in the arrays
# conv, conv_cpu, peak, bare, bare_cpu, the row counts in rows and the size of the model the rows make
# in model (all indexed by small and full).
declare -A conv conv_cpu peak bare bare_cpu rows model
compare_with_bare() {
  local size i c b
  for size in small full; do
    for ((i = 0; i < runs; i++)); do
      c=$(convert_measured "$size" "$@")
      # shellcheck disable=SC2086 # one word per table
      b=$("$build/bench_tdf" bare "$work/$size.db" "$work/$size-bare.db" ${bare_tables:-})
      conv[$size]=$(min "$(field seconds "$c")" "${conv[$size]:-}")
      conv_cpu[$size]=$(min "$(field cpu_seconds "$c")" "${conv_cpu[$size]:-}")
      peak[$size]=$(max "$(field peak_rss "$c")" "${peak[$size]:-}")
      bare[$size]=$(min "$(field seconds "$b")" "${bare[$size]:-}")
      bare_cpu[$size]=$(min "$(field cpu_seconds "$b")" "${bare_cpu[$size]:-}")
      rows[$size]=$(field rows "$b")
      rm -f "$work/$size-bare.db"
    done
    model[$size]=$(model_bytes "$work/$size.db")
  done
}

# model_bytes DOCUMENT: about what the acquisition written into DOCUMENT takes in memory: 16 bytes per
# spectrum point, UV point and trace point, about 64 per entry of the chunk maps (a tree node each) and
# about 200 per scan (the scan, its spectrum's header, its place in its group).
model_bytes() {
  sqlite3 "$1" "SELECT 16 * ((SELECT count(*) FROM ms_specdata) + (SELECT count(*) FROM uv_specdata)
                             + (SELECT count(*) FROM radio_chromatogram_data)
                             + (SELECT count(*) FROM fluo_chromatogram_data))
                    + 64 * ((SELECT count(*) FROM scan_group_chunk_mzs) + (SELECT count(*) FROM scan_group_chunk_ccs))
                    + 200 * ((SELECT count(*) FROM scans) + (SELECT count(*) FROM uv_scans))"
}

# report_conversion NAME TITLE TARGET: the table of the runs, then the lines bench/run all reads: what
# was measured, the reference, the conditions on growth and memory, and the ratio against TARGET.
report_conversion() {
  awk -v name="$1" -v title="$2" -v target="$3" -v runs="$runs" \
      -v sr="${rows[small]}" -v fr="${rows[full]}" -v sm="${model[small]}" -v fm="${model[full]}" \
      -v sc="${conv[small]}" -v scc="${conv_cpu[small]}" -v sb="${bare[small]}" -v sbc="${bare_cpu[small]}" -v sp="${peak[small]}" \
      -v fc="${conv[full]}" -v fcc="${conv_cpu[full]}" -v fb="${bare[full]}" -v fbc="${bare_cpu[full]}" -v fp="${peak[full]}" \
      'BEGIN {
    mib = 1048576
    printf "%s benchmark: %s, best of %d runs each\n", name, title, runs
    printf "  %-32s %12s %10s %10s %12s %14s\n", "", "rows", "wall s", "cpu s", "Mrows/s", "peak memory"
    printf "  %-32s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, small (1x)", sr, sc, scc, sr / sc / 1e6, sp / mib
    printf "  %-32s %12d %10.3f %10.3f %12.3f %10.1f MiB\n", "conversion, full (4x)", fr, fc, fcc, fr / fc / 1e6, fp / mib
    printf "  %-32s %12d %10.3f %10.3f %12.3f\n", "bare multi-row loop, small", sr, sb, sbc, sr / sb / 1e6
    printf "  %-32s %12d %10.3f %10.3f %12.3f\n", "bare multi-row loop, full", fr, fb, fbc, fr / fb / 1e6
    printf "  cpu-time ratio %.3f\n", fbc / fcc
    printf "%s: measured conversion %.3f s (cpu %.3f s) for %d rows (%.2f Mrows/s), peak %.0f MiB\n", name, fc, fcc, fr,
           fr / fc / 1e6, fp / mib
    printf "%s: reference bare multi-row INSERT %.3f s (cpu %.3f s, %.2f Mrows/s); cpu-time ratio %.3f\n", name, fb, fbc,
           fr / fb / 1e6, fbc / fcc
    growth = fc / sc
    printf "%s: condition time x%.2f for x%.2f the rows (target <= 4.4 for 4x) %s\n", name, growth, fr / sr,
           (growth <= 4.4) ? "holds" : "does not hold"
    budget = 2 * fm + 100 * mib
    printf "%s: condition peak memory %.0f MiB within 2 x model %.0f MiB + 100 MiB %s\n", name, fp / mib, fm / mib,
           (fp <= budget) ? "holds" : "does not hold"
    printf "%s: ratio %.3f (target >= %s)\n", name, fb / fc, target
  }'
}
