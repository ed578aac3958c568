#!/usr/bin/env bash
# Centroiding throughput on synthetic profile spectra, N and 4·N of them (N = 20000 unless given).
# usage: bench/centroid/run.sh BUILD_DIR [SPECTRA]
set -euo pipefail
build_dir=${1:?usage: run.sh BUILD_DIR [SPECTRA]}
shift
cmake --build "$build_dir" --target bench_centroid >&2
exec "$build_dir/bench_centroid" "$@"
