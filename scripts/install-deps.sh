#!/usr/bin/env bash
# Installs, when missing, the Debian 12 packages that the build, the tests,
# the fuzz targets and the demo need. Idempotent; needs root (or sudo).
#   scripts/install-deps.sh          build, tests, fuzzing, demo
#   scripts/install-deps.sh --peers  also the open-source decoders symbench compares with
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev binutils libgtest-dev libzint-dev zint libstb-dev)
if [[ "${1:-}" == "--peers" ]]; then
  packages+=(libzxing-dev libzbar-dev libdmtx-dev pkg-config)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
