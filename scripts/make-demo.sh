#!/usr/bin/env bash
# Makes a demo folder of sample archives (and a few other files) for a first
# look at TRUX. Usage: scripts/make-demo.sh DIR
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
mkdir -p "$dir"
cd "$dir"
[ -f .made ] && exit 0
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
mkdir -p "$src/docs" "$src/src"
printf 'TRUX demo\n\nThis folder holds archives made by the usual tools.\n' > "$src/README.TXT"
for i in 1 2 3; do seq 1 $((i * 400)) > "$src/docs/PART$i.TXT"; done
printf 'int main(void) { return 0; }\n' > "$src/src/MAIN.C"
printf '/* demo */\n' > "$src/src/DEMO.H"
touch -d '1994-06-15 10:30:00' "$src"/README.TXT "$src"/docs/* "$src"/src/*
(cd "$src" && zip -qr "$dir/demo.zip" README.TXT docs src)
(cd "$src" && arj a -r -y "$dir/demo.arj" README.TXT docs src >/dev/null) || true
(cd "$src" && lhasa >/dev/null 2>&1; true)
(cd "$src/docs" && arc a "$dir/demo.arc" PART1.TXT PART2.TXT >/dev/null 2>&1) || true
(cd "$src" && cp README.TXT readme.tx && mscompress readme.tx >/dev/null 2>&1 && mv readme.tx_ "$dir/README.TX_") || true
printf 'not an archive\n' > notes.txt
mkdir -p subdir
(cd "$src" && zip -q "$dir/subdir/inner.zip" README.TXT)
touch .made
