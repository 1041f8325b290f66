#!/usr/bin/env bash
# trux-list on archives made by zip and arj: one tab-separated line per
# member, the archive-level values after them, --members and the exit
# status of a cut listing, and names and comments that hold control
# characters.
set -euo pipefail
list="${TRUX_BUILD_DIR:?}/trux-list"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
export TZ=UTC
mkdir -p in/docs
printf 'hello\n' > in/a.txt
seq 1 500 > in/docs/numbers.txt
for i in 1 2 3 4 5 6; do printf '%s\n' "$i" > "in/f$i.txt"; done
find in -exec touch -d '2021-03-04 05:06:08' {} +
(cd in && zip -q -r -P pw ../t.zip a.txt docs && printf 'The comment\n' | zip -q -z ../t.zip)
(cd in && arj a -y -m0 ../t.arj a.txt >/dev/null)
(cd in && zip -q ../many.zip f*.txt)

fail() { echo "FAIL: $*"; echo "--- output:"; printf '%s\n' "$out"; exit 1; }
expect() { grep -qxF -- "$1" <<<"$out" || fail "missing line: $1"; }

out=$("$list" t.zip t.arj)
expect "kind	z"
expect "a.txt	18	6	2021-03-04	05:06:08	STORED	#"
grep -qP '^docs/numbers\.txt\t\d+\t1892\t2021-03-04\t05:06:08\tDEFLAT\t#$' <<<"$out" || fail "numbers.txt line"
expect "comment	The comment"
expect "kind	r"
expect "a.txt	6	6	2021-03-04	05:06:08	STORED	"
[ "$(grep -c '^result	0$' <<<"$out")" -eq 2 ] || fail "two results 0"

# With 5 members per archive at most 4 are read and the table is full: the
# listing is cut, which the exit status and standard error say.
set +e
out=$("$list" --members 5 many.zip 2>err.txt); rc=$?
set -e
[ "$rc" -eq 3 ] || fail "status $rc for a cut listing"
[ "$(grep -c '^f[0-9]\.txt	' <<<"$out")" -eq 4 ] || fail "4 members"
expect "table_full	1"
expect "result	0"
grep -q "MANY.ZIP: the member table is full: 4 members listed" err.txt || { out=$(cat err.txt); fail "standard error"; }
# Room for all six, also when they fill the table exactly (7 - 1): no
# complaint, every member listed, the table not full.
for n in 8 7; do
  out=$("$list" --members $n many.zip 2>err.txt)
  [ ! -s err.txt ] || { out=$(cat err.txt); fail "standard error with room for $n - 1"; }
  [ "$(grep -c '^f[0-9]\.txt	' <<<"$out")" -eq 6 ] || fail "6 members with room for $n - 1"
  expect "table_full	0"
done

# A member named ESC [ 2 J, one holding a tab, a backslash in a name, and a
# comment that would set the terminal's title: shown as their glyphs, the
# tab and backslash escaped, nothing of them reaching the terminal.
mkdir -p ctl
printf 'x' > "ctl/$(printf '\033[2J')"
printf 'x' > "ctl/$(printf 'a\tb.txt')"
printf 'x' > 'ctl/c\d.txt'
(cd ctl && zip -q ../ctl.zip ./* && printf 'T\033]0;owned\007\tZ' | zip -q -z ../ctl.zip)
out=$("$list" ctl.zip)
if LC_ALL=C grep -q "$(printf '[\033\007]')" <<<"$out"; then fail "control characters in the output"; fi
grep -qF "$(printf '\342\206\220[2J\t1\t1\t')" <<<"$out" || fail "ESC name"
grep -qF "$(printf 'a\\tb.txt\t1\t1\t')" <<<"$out" || fail "tab name"
grep -qF "$(printf 'c\\\\d.txt\t1\t1\t')" <<<"$out" || fail "backslash name"
expect "$(printf 'comment\tT\342\206\220]0;owned\342\200\242\\tZ')"

# A UC2 archive, listed through the UC program's dump: a stand-in on the
# PATH writes it (from what the "archive" holds after its signature) and
# leaves the marker that says it succeeded.
mkdir -p bin
printf '#!/bin/sh\n/usr/bin/tail -c +5 "$2"\n: > "U$~RESLT.OK"\n' > bin/uc.exe
chmod +x bin/uc.exe
printf 'UC2\032LIST [\\]\r\n   FILE\r\n      NAME=[A.TXT]\r\n      VERSION=2\r\n      SIZE=10\r\n' > t.uc2
printf '      DATE(MDY)=01-02-1999\r\n      TIME(HMS)=01:02:04\r\nLIST [\\SUB]\r\n   FILE\r\n' >> t.uc2
printf '      NAME=[B.TXT]\r\n      VERSION=1\r\n      SIZE=3\r\nEND\r\n' >> t.uc2
out=$(PATH="$dir/bin:$PATH" "$list" t.uc2)
expect "kind	u"
expect "A.TXT	2	10	1999-01-02	01:02:04		"
grep -qF "$(printf 'SUB\\\\B.TXT\t1\t3\t')" <<<"$out" || fail "member in SUB"
expect "result	0"
[ ! -e 'U$~LISTR.TMP' ] && [ ! -e 'U$~RESLT.OK' ] || fail "files left behind"

# Not an archive, and no file: exit status 1.
printf 'plain text, no archive\n' > plain.txt
set +e
out=$("$list" plain.txt); rc=$?
set -e
[ "$rc" -eq 1 ] || fail "status $rc for a plain file"
expect "kind	2"
echo "trux-list: ok"
