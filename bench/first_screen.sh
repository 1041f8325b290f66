#!/usr/bin/env bash
# TRUX's first screen against the tools a user would reach for instead, in
# one run on the same inputs:
#   - a directory of FILES archives, TRUX until its directory list is up,
#     against `ls DIR | head`;
#   - a ZIP of MEMBERS members (made by zip), TRUX until its member list is
#     up, against `unzip -Z1 ZIP | head`;
#   - the usage text, `trux /?` against `unzip -h`.
# TRUX runs headless and ends when it first waits for a key, so each figure
# is a whole run of the program: start, configuration, work directory,
# listing, first screen, exit. The capacities are raised in a copy of the
# shipped trux.cfg so that everything is read. Each figure is the best of
# RUNS runs; the runs of the three take turns.
#
# Usage: bench/first_screen.sh [BUILD_DIR [FILES [MEMBERS [RUNS]]]]
#        (defaults: build, 5000, 10000, 15)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
files=${2:-5000}
members=${3:-10000}
runs=${4:-15}
for tool in zip unzip; do
  command -v "$tool" >/dev/null || { echo "first_screen.sh: $tool is not installed" >&2; exit 2; }
done
[ -x "$build/trux" ] || { echo "first_screen.sh: no $build/trux (build first)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/many" "$scratch/tree" "$scratch/run"
(cd "$scratch/many" && for ((i = 0; i < files; i++)); do printf -v n 'a%06d.zip' "$i"; : >"$n"; done)
# Members with 8.3 names, directory by directory, as zip -r stores them.
per_dir=$(( members / 20 + 1 ))
(cd "$scratch/tree" &&
  for ((i = 0; i < members; i++)); do
    d=$(printf 'part%02d' $(( i / per_dir )))
    [ -d "$d" ] || mkdir "$d"
    printf -v f '%s/f%06d.txt' "$d" "$i"
    echo "member $i" >"$f"
  done &&
  zip -q -r -0 "$scratch/big.zip" .)

# Copies of trux.cfg with room for every file, and for every member: the
# members per archive and files per directory are the little-endian words
# at 193 and 195. (Both at once would not fit the 640 KB.)
put16() {
  printf "$(printf '\\%03o\\%03o' $(( $3 & 255 )) $(( $3 >> 8 )))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cp "$build/trux.cfg" "$scratch/dir.cfg"
put16 "$scratch/dir.cfg" 195 $(( files + 2 ))
cp "$build/trux.cfg" "$scratch/zip.cfg"
put16 "$scratch/zip.cfg" 193 $(( members + 2 ))

# C: is the host root, where a host path is also a DOS path.
export PATH="$build:$PATH" PC_HEADLESS=1

now_us() { local t=${EPOCHREALTIME/./}; echo $(( 10#$t )); }
best() {   # best of the given microsecond figures
  local b=$1; shift
  for v in "$@"; do (( v < b )) && b=$v; done
  echo "$b"
}
time_us() {
  local start end
  start=$(now_us)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(now_us)
  echo $(( end - start ))
}
trux_run() { (cd "$scratch/run" && TRUXCFG="$scratch/$1" "$build/trux" "$2"); }
ls_head() { ls "$scratch/many" | head; }
unzip_head() { unzip -Z1 "$scratch/big.zip" | head; }
trux_usage() { (cd "$scratch/run" && "$build/trux" '/?'); }

t_dir=() t_ls=() t_zip=() t_unzip=() t_use=() t_uh=()
for ((r = 0; r < runs; r++)); do
  t_dir+=("$(time_us trux_run dir.cfg "$scratch/many")")
  t_ls+=("$(time_us ls_head)")
  t_zip+=("$(time_us trux_run zip.cfg "$scratch/big.zip")")
  t_unzip+=("$(time_us unzip_head)")
  t_use+=("$(time_us trux_usage)")
  t_uh+=("$(time_us unzip -h)")
done
dir=$(best "${t_dir[@]}") ls=$(best "${t_ls[@]}") zipt=$(best "${t_zip[@]}") unz=$(best "${t_unzip[@]}")
use=$(best "${t_use[@]}") uh=$(best "${t_uh[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%7.2f ms", a / 1000 }'; }
printf 'first screen, best of %d runs\n' "$runs"
printf '  directory of %d archives:   trux %s   ls | head %s   ratio %s (goal: at most 3)\n' \
  "$files" "$(ms "$dir")" "$(ms "$ls")" "$(ratio "$dir" "$ls")"
printf '  ZIP of %d members:          trux %s   unzip -Z1 | head %s   ratio %s (goal: at most 2)\n' \
  "$members" "$(ms "$zipt")" "$(ms "$unz")" "$(ratio "$zipt" "$unz")"
printf '  usage text:                  trux /? %s   unzip -h %s   ratio %s\n' \
  "$(ms "$use")" "$(ms "$uh")" "$(ratio "$use" "$uh")"
