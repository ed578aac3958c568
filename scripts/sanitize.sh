#!/usr/bin/env bash
# Builds ventrel, its tools and its tests with AddressSanitizer + UndefinedBehaviorSanitizer in
# build-sanitize/ (or $VENTREL_SANITIZE_BUILD_DIR) and runs the whole test suite there. Any sanitizer
# report (memory error, leak, undefined behaviour) stops the process that made it, so the test fails.
# Arguments are handed to ctest (e.g. -R Csv).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VENTREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}

"$root/scripts/setup.sh" --packages-only
"$root/scripts/test-deps.sh"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENTREL_SANITIZE=ON >&2
fi
cmake --build "$build_dir" >&2

# A distinct exit code tells a sanitizer report apart from the program's own statuses 1 and 2, which
# the end-to-end tests check. Leak reports are kept; the suppressions only name leaks inside system
# libraries that the program cannot free.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" "$@"
