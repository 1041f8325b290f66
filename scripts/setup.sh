#!/usr/bin/env bash
# Installs what TRUX needs that the machine lacks (Debian packages only) and
# builds it. Usage: scripts/setup.sh [BUILD_DIR [extra cmake options...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  libncurses-dev libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev libarchive-dev
  tmux
  zip unzip arj arc lhasa jlha-utils unar mscompress python3 less
  libarchive-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
fi

build=${1:-$top/build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$jobs"
