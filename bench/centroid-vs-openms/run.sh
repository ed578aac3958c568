#!/usr/bin/env bash
# bench/centroid-vs-openms/run.sh BUILD_DIR [SPECTRA]: ventrel's centroiding against OpenMS's
# PeakPickerHiRes on the same synthetic profile spectra. Installs OpenMS from Debian first if it is
# missing (libopenms-dev, and libboost-dev for its headers): it is this benchmark's peer only, not a
# dependency of ventrel.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [SPECTRA]}
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

"$root/scripts/setup.sh" --packages-only libopenms-dev libboost-dev
# Configure again so that the benchmark's build file finds OpenMS.
cmake -S "$root" -B "$build" >/dev/null
if ! log=$(cmake --build "$build" --target bench_centroid-vs-openms 2>&1); then echo "$log" >&2; exit 1; fi
exec "$build/bench_centroid-vs-openms" "$@"
