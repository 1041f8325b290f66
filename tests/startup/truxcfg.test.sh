#!/usr/bin/env bash
# truxcfg from the outside: init writes the shipped configuration (the one
# the build puts beside trux), the file is shown field by field, set
# changes fields, and a refused value leaves the file byte for byte as it was.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${TRUX_BUILD_DIR:-$top/build}
truxcfg=$build/truxcfg
[ -x "$truxcfg" ] || { echo "FAIL: $truxcfg is not built"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
cd "$tmp"

# init: trux.cfg in the current directory, the same as the shipped one.
"$truxcfg" init || bad "init: status $?"
cmp -s trux.cfg "$build/trux.cfg" || bad "init differs from the shipped trux.cfg"

# Shown: one line per field, name = value.
out=$("$truxcfg")
[ "$(wc -l <<<"$out")" -ge 100 ] || bad "too few fields shown"
grep -qx 'members-per-archive *= 200' <<<"$out" || bad "members-per-archive not shown"
grep -qx 'pkzip-program *= trux-zip' <<<"$out" || bad "pkzip-program not shown"

# set: the values as given, each shown afterwards.
"$truxcfg" set trux.cfg members-per-archive=1000 files-per-directory=1000 list-colour=0x2E \
    extraction-directory='C:\OUT' || bad "set: status $?"
out=$("$truxcfg" trux.cfg)
for want in 'members-per-archive *= 1000' 'files-per-directory *= 1000' 'list-colour *= 0x2E' \
    'extraction-directory *= C:\\OUT'; do
    grep -qx "$want" <<<"$out" || bad "after set: no line $want"
done
[ "$(stat -c %s trux.cfg)" -eq 1762 ] || bad "the file is no longer 1762 bytes"

# A refused value: a message, status 1, the file untouched.
cp trux.cfg before.cfg
err=$("$truxcfg" set members-per-archive=5000 screen-lines=30 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 1 ] || bad "refused set: status $rc"
grep -q 'screen-lines: "30" is not 25, 43 or 50' <<<"$err" || bad "refused set: message [$err]"
cmp -s trux.cfg before.cfg || bad "a refused set changed the file"

# Usage errors: status 2.
"$truxcfg" set trux.cfg 2>/dev/null; rc=$?
[ "$rc" -eq 2 ] || bad "set without fields: status $rc"

if [ $failed -ne 0 ]; then
    echo "$failed check(s) failed"
    exit 1
fi
echo "truxcfg: all checks passed"
