#!/usr/bin/env bash
# Installs what TRUX needs that the machine lacks (Debian packages only) and
# builds it. Usage: scripts/setup.sh [--progress] [BUILD_DIR [extra cmake options...]]
# With --progress the build shows one line of progress instead of its
# output, which goes to BUILD_DIR/build.log (shown in part when it fails).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
progress=false
if [ "${1:-}" = --progress ]; then
  progress=true
  shift
fi

packages=(
  build-essential cmake pkg-config git
  libncurses-dev libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev libarchive-dev
  tmux
  zip unzip arj arc lhasa jlha-utils unar mscompress python3 less
  clamav
  libarchive-tools
  w3m chafa sensible-utils
  sharutils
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
if ! $progress; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  exit 0
fi

mkdir -p "$build"
log=$build/build.log
# The percentage cmake puts at the start of its lines, on one line of the
# terminal (or once at the start and once at the end when there is none).
show() {
  local line pct last=""
  if [ -t 1 ]; then printf 'Building TRUX ...'; else echo "Building TRUX ..."; fi
  while IFS= read -r line; do
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    pct=${BASH_REMATCH[1]}
    [ "$pct" = "$last" ] && continue
    last=$pct
    [ -t 1 ] && printf '\rBuilding TRUX ... %3s%%' "$pct"
  done
}
set +e
{ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
  cmake --build "$build" -j "$jobs"; } 2>&1 | tee "$log" | show
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo
  echo "The build failed; the end of $log:"
  tail -n 25 "$log"
  exit "$status"
fi
if [ -t 1 ]; then printf '\rBuilding TRUX ... done\033[K\n'; else echo "Building TRUX ... done"; fi
