#!/usr/bin/env bash
# The archive browser in tmux with the shipped configuration: trux in a
# folder of ZIP, ARJ and LZH archives and other files lists the archives;
# Enter opens one (title line, path, target, type banner, one line per
# member as trux-list reads them); Space and Alt-T show the totals; F9 and
# Alt-F9 sort both ways; Esc goes back to the list on the archive just
# left; a damaged archive returns to the list; "trux ARCHIVE" opens it
# directly; a folder without archives says so.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux-list trux.cfg
need_tools tmux zip arj jlha
prog=$build/trux
runs=0
session=b
# The member names on the list rows (4 ...), as "NAME.EXT" in upper case.
# (The frame and the tag mark are one character each, several bytes.)
member_names() {
    screen_text | sed -n '5,24p' | LC_ALL=C.UTF-8 sed -E 's/^.{2} //' | cut -c1-12 | sed 's/ *$//' | grep -v '^$' |
        awk '{ n = $1; e = $2; print toupper(e == "" ? n : n "." e) }'
}
# Each run gets a tmux server of its own.
next_server() {
    [ -n "$sock" ] && T kill-server >/dev/null 2>&1
    runs=$((runs + 1))
    use_server trux-browser-$$-$runs
}
start() {
    next_server
    T new-session -d -s b -x 80 -y 25 -c "$1" "env TERM=xterm-256color PATH=$build:/usr/bin:/bin $prog $2; sleep 60"
}

# The folder: three archive kinds, a damaged ZIP, plain files.
dir=$tmp/arcs
mkdir -p "$dir" "$tmp/in/src" "$tmp/empty"
(
    cd "$tmp/in"
    echo "bravo" >b.txt
    echo "alpha alpha" >a.txt
    echo "charlie charlie charlie" >c.txt
    echo "int main(void) { return 0; }" >src/main.c
    TZ=UTC touch -d '2021-03-04 05:06:08' a.txt b.txt c.txt src/main.c
    zip -q -X "$dir/docs.zip" b.txt a.txt c.txt src/main.c
    arj a -y "$dir/code.arj" a.txt b.txt >/dev/null
    jlha c "$dir/tools.lzh" c.txt >/dev/null 2>&1
)
printf 'PK\003\004 damaged beyond reading' >"$dir/broken.zip"
echo "not an archive" >"$dir/notes.txt"
for f in docs.zip code.arj tools.lzh; do [ -s "$dir/$f" ] || { echo "FAIL: could not make $f"; exit 1; }; done

# ---- The directory list ------------------------------------------------------------
start "$dir" ""
wait_for "DOCS     ZIP" || { bad "the directory list did not come up"; dump; }
for f in "CODE     ARJ" "TOOLS    LZH" "BROKEN   ZIP"; do
    screen_text | grep -qF "$f" || bad "$f is not listed"
done
screen_text | grep -qF "NOTES" && bad "a text file is listed under the archives-only mask"
row 0 | grep -qF -- "--The Archive Workbench--" || bad "no title line over the directory list"

# ---- Opening an archive ----------------------------------------------------------------
# Sorted by extension, directories first: .., Z#, CODE.ARJ, TOOLS.LZH,
# BROKEN.ZIP, DOCS.ZIP. End highlights DOCS.ZIP.
keys End
at_docs=$(position)
keys Enter
wait_for "[ZIP      ]" || { bad "Enter did not open an archive"; dump; }
row 1 | grep -qF "DOCS.ZIP]" || { bad "DOCS.ZIP was not opened"; dump; }
row 0 | grep -qF -- " TRUX 10.8--The Archive Workbench--" || bad "title line missing"
row 1 | grep -qF "[TO:" || bad "no target on the frame"
row 2 | grep -qF "NAME   [0001]" || bad "heading row without the member number"
row 3 | grep -qF -- "---[ZIP      ]" || bad "type banner missing"
# trux-list prints one line per member: path, sizes, date, time, method.
want=$(cd "$dir" && "$build/trux-list" docs.zip | awk -F'\t' 'NF >= 6 && $5 ~ /:/ { print toupper($1) }' | sed 's#.*/##')
got=$(member_names)
if [ -n "$want" ] && [ "$got" = "$want" ]; then :; else
    bad "member lines differ from what the reader read"
    diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
fi
screen_text | grep -q "main *c .*STORED *src" || bad "the member's directory is not shown"
row 24 | grep -qF "ESC=EXIT F1=HLP F2=CD /=MNU" || bad "no key legend"

# ---- Tagging and the bottom line ------------------------------------------------------------
keys Space
[ "$(row 4 | cut -c2)" != " " ] || bad "Space did not tag the first member"
keys M-t
row 24 | grep -qF "[#TAGGED=    1 COMP-SIZE=" || { bad "Alt-T did not show the totals of one tagged member"; dump; }
row 24 | grep -qF "ZIP-SIZE=" || bad "the totals of a ZIP carry no ZIP-SIZE"
keys M-t
row 24 | grep -qF "ESC=EXIT" || bad "Alt-T did not bring the key legend back"

# ---- Sorting ------------------------------------------------------------------------------------
keys F9 n
[ "$(member_names | tr '\n' ' ')" = "A.TXT B.TXT C.TXT MAIN.C " ] || { bad "F9 N did not sort by name"; dump; }
keys M-F9 d
[ "$(member_names | tr '\n' ' ')" = "MAIN.C C.TXT B.TXT A.TXT " ] || { bad "Alt-F9 D did not sort descending"; dump; }
keys M-F9 a

# ---- Back to the list, on the archive left -------------------------------------------------
keys Escape
wait_for "DOCS     ZIP" || bad "Esc did not go back to the directory list"
[ "$(position)" = "$at_docs" ] || bad "back on entry $(position), not on the archive left ($at_docs)"
keys Enter
wait_for "[ZIP      ]" && row 1 | grep -qF "DOCS.ZIP]" || bad "Enter after Esc did not open the same archive"
keys Escape

# ---- A damaged archive -----------------------------------------------------------------------------
keys End Up
keys Enter
wait_for "damaged beyond reading" || true
screen_text | grep -qF "BROKEN.ZIP]" || { bad "the viewer does not show the damaged archive"; dump; }
screen_text | grep -qF "ERROR MESSAGE" && bad "a damaged archive shows an error box"
keys Escape
wait_for "DOCS     ZIP" || { bad "the damaged archive did not return to the list"; dump; }

keys M-q
sleep 0.5

# ---- Opening an archive directly -------------------------------------------------------------
start "$dir" "code.arj"
wait_for "[ARJ      ]" || { bad "trux code.arj did not open the archive"; dump; }
row 1 | grep -qF "CODE.ARJ]" || bad "the frame does not name CODE.ARJ"
[ "$(member_names | tr '\n' ' ')" = "A.TXT B.TXT " ] || { bad "CODE.ARJ members"; dump; }
keys Escape
sleep 0.5
[ "$(T display -p -t b '#{alternate_on}')" = 0 ] || bad "Esc on an archive opened directly did not end the program"

start "$dir" "tools.lzh"
wait_for "[LHA      ]" || { bad "trux tools.lzh did not open the archive"; dump; }
[ "$(member_names | tr '\n' ' ')" = "C.TXT " ] || { bad "TOOLS.LZH members"; dump; }
keys M-q

# ---- A folder without archives ------------------------------------------------------------------
# The folder is the root of a drive of its own (no ".." entry), and the
# work directory lives on another drive, so nothing at all is listed.
echo "text" >"$tmp/empty/readme.txt"
mkdir -p "$tmp/workdrive"
next_server
T new-session -d -s b -x 80 -y 25 -c "$tmp/empty" \
    "env TERM=xterm-256color PATH=$build:/usr/bin:/bin PC_DRIVE_E=$tmp/empty PC_DRIVE_W=$tmp/workdrive TRUXWORK='W:\\Z' $prog 'E:\\'; sleep 60"
wait_for "No matching files were found in Dir." || { bad "no box for a folder without archives"; dump; }
screen_text | grep -qF "ESC=EXIT, F1=HELP, F2=CREATE new archive, F3=goto NEW directory" ||
    bad "the no-match box lacks its key line"
keys Escape
sleep 0.5
[ "$(T display -p -t b '#{alternate_on}')" = 0 ] || bad "Esc in the no-match box did not end the program"

finish_test
