#!/usr/bin/env bash
# Installs what is missing, builds everything (Release) and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh"
cd "${VENTREL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
