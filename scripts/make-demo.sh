#!/usr/bin/env bash
# Makes a demo folder of sample archives of several kinds (and a few other
# files) for a first look at TRUX. Usage: scripts/make-demo.sh DIR
# Each archive is made by its own tool; a tool that is missing is passed over.
set -uo pipefail
dir=${1:?usage: make-demo.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
[ -f "$dir/.made" ] && exit 0
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
cd "$src" || exit 1
mkdir -p docs src
printf 'TRUX demo\r\n\r\nThis folder holds archives made by the usual tools.\r\n' > README.TXT
for i in 1 2 3; do seq 1 $((i * 400)) > "docs/PART$i.TXT"; done
printf 'int main(void) { return 0; }\n' > src/MAIN.C
printf '/* demo */\n' > src/DEMO.H
touch -d '1994-06-15 10:30:00' README.TXT docs/* src/*

have() { command -v "$1" >/dev/null 2>&1; }
have zip && zip -qr "$dir/demo.zip" README.TXT docs src
have arj && arj a -r -y "$dir/demo.arj" README.TXT docs src >/dev/null 2>&1
have jlha && jlha a "$dir/demo.lzh" README.TXT docs/PART1.TXT src/MAIN.C >/dev/null 2>&1
have arc && (cd docs && arc a "$dir/demo.arc" PART1.TXT PART2.TXT </dev/null >/dev/null 2>&1)
have mscompress && cp README.TXT readme.txt && mscompress readme.txt >/dev/null 2>&1 &&
    mv readme.txt_ "$dir/README.TX_"
printf 'not an archive\n' > "$dir/notes.txt"
mkdir -p "$dir/subdir"
have zip && zip -q "$dir/subdir/inner.zip" README.TXT
touch "$dir/.made"
