#!/usr/bin/env bash
# Listing a ZIP of 10,000 members made by zip: trux-list against unzip -Z1
# and bsdtar -tf on the same file, in one run. Each lister's output goes to
# a file (so the time includes writing it, not a terminal's drawing); the
# three take turns and the best of RUNS runs of each counts.
#
# Usage: bench/trux_list_bench.sh [BUILD_DIR [MEMBERS [RUNS]]]
#        (defaults: build, 10000, 15)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
members=${2:-10000}
runs=${3:-15}
list=$build/trux-list
[ -x "$list" ] || { echo "$list is not built" >&2; exit 1; }
for tool in zip unzip bsdtar; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Members directory by directory, with 8.3 names, as a DOS user's tree.
mkdir -p "$tmp/in"
(
    cd "$tmp/in"
    per_dir=$(((members + 19) / 20))
    for ((d = 0; d < 20; d++)); do
        printf -v dir 'src/part%02d' "$d"
        mkdir -p "$dir"
    done
    for ((i = 0; i < members; i++)); do
        printf -v file 'src/part%02d/f%06d.txt' $((i / per_dir)) "$i"
        printf 'member %d\n' "$i" >"$file"
    done
    zip -q -r -D ../big.zip src
)
zip=$tmp/big.zip

# Milliseconds (three decimals) of the fastest of the runs of one command.
declare -A best
time_one() {
    local name=$1
    shift
    local t0 t1 ns
    t0=$(date +%s%N)
    "$@" >"$tmp/out.$name" 2>/dev/null || true
    t1=$(date +%s%N)
    ns=$((t1 - t0))
    if [ -z "${best[$name]:-}" ] || [ "$ns" -lt "${best[$name]}" ]; then best[$name]=$ns; fi
}
for ((r = 0; r < runs; r++)); do
    time_one trux "$list" --members $((members + 1)) "$zip"
    time_one unzip unzip -Z1 "$zip"
    time_one bsdtar bsdtar -tf "$zip"
done

got=$(grep -c $'\t' "$tmp/out.trux" || true)
[ "$(grep -x $'members\t'"$members" "$tmp/out.trux")" ] ||
    { echo "trux-list did not list $members members:" >&2; tail -n 8 "$tmp/out.trux" >&2; exit 1; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "listing $members members ($(stat -c %s "$zip") bytes), best of $runs runs:"
printf '  trux-list    %8s ms  (%d lines)\n' "$(ms "${best[trux]}")" "$got"
printf '  unzip -Z1    %8s ms  trux-list takes %s times as long\n' "$(ms "${best[unzip]}")" \
    "$(ratio "${best[trux]}" "${best[unzip]}")"
printf '  bsdtar -tf   %8s ms  trux-list takes %s times as long\n' "$(ms "${best[bsdtar]}")" \
    "$(ratio "${best[trux]}" "${best[bsdtar]}")"
