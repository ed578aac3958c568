#!/usr/bin/env bash
# Installs what is missing (the build's packages and the tests' own: OpenMS, Snakemake), builds
# everything (Release) and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/test-deps.sh"
cd "${VENTREL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
