#!/usr/bin/env bash
# Installs what only the test suite needs (Debian packages): OpenMS's command-line tools, an
# independent reader that checks the mzML files ventrel-doc writes, and Snakemake, which runs the
# batch workflow of workflows/. ventrel itself needs neither; run.sh does not call this.
set -euo pipefail

"$(dirname "${BASH_SOURCE[0]}")/setup.sh" --packages-only topp snakemake
