#!/usr/bin/env bash
# Conversion and virus scanning in tmux with the shipped configuration:
# an archive whose member names climb out of their directory or hold
# control characters and an escape sequence shows them as glyphs, and its
# scan (ClamAV through trux-scan, the shipped EICAR signature) reports the
# test file and writes nothing outside the work directory, which is empty
# afterwards; Enter views its members, writing nothing outside either; in the directory browser an LZH archive becomes a ZIP (Alt-V)
# that unzip tests clean, and the LZH goes.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg adapters/trux-zip adapters/trux-unzip adapters/trux-lha adapters/trux-scan \
    adapters/trux-eicar.ndb
need_tools tmux zip unzip jlha lhasa clamscan python3
prog=$build/trux
session=c
use_server trux-convert-$$

dir=$tmp/arcs
mkdir -p "$dir" "$tmp/in"
# The EICAR test file from its published 68 characters, in two parts.
eicar_a='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR'
eicar_b='-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
python3 - "$dir/HOSTILE.ZIP" "$eicar_a$eicar_b" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("../../OUT.COM", "climbs out\n")
    z.writestr("esc\x1b[2J.com", sys.argv[2])
    z.writestr("bel\x07.exe", "a bell\n")
EOF
[ -s "$dir/HOSTILE.ZIP" ] || { echo "FAIL: could not make HOSTILE.ZIP"; exit 1; }

T new-session -d -s c -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PATH=$build:$build/adapters:/usr/bin:/bin $prog HOSTILE.ZIP; sleep 60"
wait_for "[ZIP      ]" || { bad "the archive did not open"; dump; }

# ---- The names as glyphs ------------------------------------------------------------------------
where="names"
screen_text | grep -qF "esc←[2J" || { bad "the escape character is not shown as its glyph"; dump; }
screen_text | grep -qF "bel•" || { bad "the bell is not shown as its glyph"; dump; }

# ---- Viewing each member: nothing lands outside the work directory ---------------------------
# Enter on each member extracts its copy into the work directory for the
# viewer: the members named with control characters show (unzip writes
# their names without them); unzip warns about the one that climbs out,
# and that warning is reported. Nothing is written outside, and no copy
# stays behind.
where="view"
viewed=""
for i in 0 1 2; do
    keys Home
    for _ in $(seq 1 $i); do keys Down; done
    keys Enter
    settle
    if screen_text | grep -qF "(F1=help)"; then
        viewed+=$(screen_text)
        keys Escape
    elif screen_text | grep -qF "ERROR MESSAGE"; then
        keys Enter
    fi
    wait_for "[ZIP      ]" || { bad "member $i: no way back to the member list"; dump; }
done
for text in "a bell" "EICAR-STANDARD"; do
    grep -qF "$text" <<<"$viewed" || bad "no member was viewed showing \"$text\""
done
for f in "$tmp/OUT.COM" "$dir/OUT.COM" "$dir/Z#/OUT.COM"; do
    [ -e "$f" ] && bad "$f was written outside the work directory by viewing"
done
[ -z "$(ls -A "$dir/Z#" 2>/dev/null)" ] || { bad "viewing left files in the work directory"; find "$dir/Z#" | sed 's/^/    /'; }

# ---- Alt-Z: the scan finds the test file ------------------------------------------------------
where="scan"
keys M-z
wait_for "ERROR CODE=1" || { bad "the scanner's finding was not reported"; dump; }
screen_text | grep -qF "Eicar-Test-Signature.UNOFFICIAL FOUND" || { bad "the scanner's report is not shown"; dump; }
for f in "$tmp/OUT.COM" "$dir/OUT.COM" "$dir/Z#/OUT.COM"; do
    [ -e "$f" ] && bad "$f was written outside the work directory"
done
keys Enter
wait_for "[ZIP      ]" || { bad "the archive did not come back"; dump; }
[ -z "$(ls -A "$dir/Z#" 2>/dev/null)" ] || { bad "the work directory is not empty"; find "$dir/Z#" | sed 's/^/    /'; }
keys M-q
sleep 0.5

# ---- Alt-V in the directory browser: LZH to ZIP -------------------------------------------------
where="convert"
(cd "$tmp/in" && echo alpha >A.TXT && mkdir SUB && echo bravo >SUB/B.TXT && jlha a "$dir/DATA.LZH" A.TXT SUB/B.TXT >/dev/null)
rm -f "$dir/HOSTILE.ZIP"
T kill-session -t c
T new-session -d -s c -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PATH=$build:$build/adapters:/usr/bin:/bin $prog; sleep 60"
wait_for_browser
# Entries: "..", the work directory Z#, DATA.LZH; the targets ZIP, ARC, ARJ, LZH.
keys End M-v
wait_for "Highlight the type of compressed file to convert to" || { bad "no pick list of targets"; dump; }
screen_text | grep -qF " ZOO " && bad "ZOO is offered as a target"
keys Enter
wait_for "Convert nested compressed files?" || { bad "no nested question"; dump; }
keys n
wait_for "Delete original archive file after conversion?" || { bad "no delete question"; dump; }
keys y
wait_for "New file(s) are " || { bad "no size report"; dump; }
keys Enter
wait_for_browser
[ -e "$dir/DATA.LZH" ] && bad "the LZH archive was not deleted"
[ -s "$dir/DATA.ZIP" ] || { bad "no DATA.ZIP"; ls -la "$dir"; }
unzip -tq "$dir/DATA.ZIP" >/dev/null || bad "DATA.ZIP does not test clean"
[ "$(unzip -Z1 "$dir/DATA.ZIP" | grep -v '/$' | sort | tr '\n' ' ')" = "A.TXT SUB/B.TXT " ] ||
    { bad "DATA.ZIP does not hold the files"; unzip -l "$dir/DATA.ZIP"; }
screen_text | grep -qF "DATA     ZIP" || { bad "the list does not show DATA.ZIP"; dump; }
keys M-q
sleep 0.5

finish_test
