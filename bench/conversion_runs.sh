# Sourced by the end-to-end benchmarks that set a conversion against a bare sqlite3 loop writing the
# same rows (bench_tdf's `measure` and `bare`). The caller sets build, work and runs, and has written its
# inputs as $work/half<SUFFIX> and $work/full<SUFFIX>; bare_tables may name the tables the bare loop
# writes (blank-separated; ms_specdata when unset).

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

# compare_with_bare SUFFIX ARGS...: converts half and full `runs` times each, alternating with the bare
# loop on the conversion's rows, and keeps the best times and the highest peak memory in the arrays
# conv, conv_cpu, peak, bare, bare_cpu and the row counts in rows (all indexed by half and full).
declare -A conv conv_cpu peak bare bare_cpu rows
compare_with_bare() {
  local size i c b
  for size in half full; do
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
  done
}
