#!/usr/bin/env bash
# Builds the libFuzzer programs of fuzz/ with clang 14 (installed here, as Debian packages) in
# build-fuzz/ (or $VENTREL_FUZZ_BUILD_DIR) and runs each named target (all when none is named) for
# --time seconds (600 by default), one after the other.
#
#   scripts/fuzz.sh [--time SECONDS] [TARGET...]
#
# Each target starts from its seed corpus fuzz/corpus/NAME/ (plus the real acquisitions in
# ../shared/data when they are there) and grows a working corpus in build-fuzz/corpus/NAME/. A crash,
# leak, sanitizer report, timeout (20 s per input) or allocation above 1 GiB stops the target and
# leaves the input in build-fuzz/artifacts/NAME/. The log of each run is build-fuzz/logs/NAME.log;
# its last lines give the executions and the coverage reached.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VENTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}

seconds=600
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
        echo "fuzz.sh: --time takes a number of seconds from 1 on" >&2
        exit 2
      fi
      seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *)
      if [ ! -f "$root/fuzz/$1_fuzz.cpp" ]; then
        echo "fuzz.sh: no target '$1' (the targets are the files fuzz/NAME_fuzz.cpp)" >&2
        exit 2
      fi
      targets+=("$1"); shift ;;
  esac
done

"$root/scripts/setup.sh" --packages-only clang-14 libclang-rt-14-dev

if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVENTREL_FUZZ=ON >&2
fi
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi
cmake --build "$build_dir" --target "${targets[@]/#/fuzz_}" >&2

# Real acquisitions beside the repository (as CI lays it out) are good starting points for the
# decoders; they are far too large to be kept in the seed corpus.
extra_seeds() {
  local shared="$root/../shared/data"
  case "$1" in
    thermo_raw) ls "$shared"/thermo/*.RAW 2>/dev/null || true ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
mkdir -p "$build_dir/logs"
status=0
for name in "${targets[@]}"; do
  corpus="$build_dir/corpus/$name"
  seeds="$build_dir/seeds/$name"
  artifacts="$build_dir/artifacts/$name"
  mkdir -p "$corpus" "$seeds" "$artifacts"
  cp "$root/fuzz/corpus/$name"/* "$seeds"/
  for file in $(extra_seeds "$name"); do cp "$file" "$seeds"/; done
  echo "fuzzing $name for $seconds s (log: $build_dir/logs/$name.log)" >&2
  if ! "$build_dir/fuzz_$name" -max_total_time="$seconds" -timeout=20 -malloc_limit_mb=1024 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$build_dir/logs/$name.log" 2>&1; then
    echo "$name: a finding, see $build_dir/logs/$name.log and $artifacts/" >&2
    status=1
  fi
  tail -n 12 "$build_dir/logs/$name.log" | grep -E '^(#[0-9]+|stat::number_of_executed_units|stat::peak_rss)' >&2 || true
done
exit $status
