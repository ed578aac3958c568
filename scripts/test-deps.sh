#!/usr/bin/env bash
# Installs what only the test suite needs (Debian packages): OpenMS's command-line tools, an
# independent reader that checks the mzML files ventrel-doc writes, and Snakemake, which runs the
# batch workflow of workflows/. ventrel itself needs neither; run.sh does not call this.
set -euo pipefail

packages=(topp snakemake)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing for the tests: ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
fi
