#!/usr/bin/env bash
# Installs what is missing, builds ventrel (Release) and runs it with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" --target ventrel
exec "${VENTREL_BUILD_DIR:-$root/build}/ventrel" "$@"
