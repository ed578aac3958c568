#!/usr/bin/env bash
# Installs what the build needs (Debian packages only) and builds ventrel in Release.
# Safe to run again: packages already present are not reinstalled and the build is incremental.
# `setup.sh --packages-only [PACKAGE...]` installs the build's packages and the named extra ones
# (e.g. the fuzzing compiler) and builds nothing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VENTREL_BUILD_DIR:-$root/build}

packages=(
  g++ cmake ninja-build pkg-config locales
  qtbase5-dev libqt5sql5-sqlite
  libsqlite3-dev sqlite3
  libprotobuf-dev protobuf-compiler
  libzstd-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
packages_only=false
if [ "${1:-}" = "--packages-only" ]; then
  packages_only=true
  shift
  packages+=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  # Another set-up installing at the same time holds dpkg's lock: wait for it rather than fail.
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
fi

$packages_only && exit 0

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build_dir" "$@" >&2
