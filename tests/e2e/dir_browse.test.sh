#!/usr/bin/env bash
# trux in tmux, started in a folder of archives and other files: the
# directory list under "$.$" shows the archives (and the directories) only,
# F6 shows "*.*", the cursor keys, paging, Home and End, letter search,
# tagging with Space and F9 work, Enter on a subdirectory enters it and Esc
# comes back with the same entry highlighted; Alt-Q ends the program.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg
need_tools tmux zip
prog=$build/trux
use_server trux-dir-$$
session=dir
# Waits until the position counter on the bottom border shows n.
wait_position() {
    local i
    for i in $(seq 1 50); do
        [ "$(position)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# The first list row (screen row 2) and the top border (row 1).
first_row() { screen_text | sed -n 3p; }
border() { screen_text | sed -n 2p; }

# The folder: two ZIP archives, text files, data files enough for several
# pages, a subdirectory with a file in it.
dir=$tmp/work
mkdir -p "$dir/SUBDIR/INNER"
echo "some text" >"$tmp/member.txt"
(cd "$tmp" && zip -q "$dir/ALPHA.ZIP" member.txt && zip -q "$dir/BETA.ZIP" member.txt)
echo "readme" >"$dir/README.TXT"
echo "notes" >"$dir/NOTES.TXT"
for i in $(seq 10 39); do echo "$i" >"$dir/F$i.DAT"; done
echo "inside" >"$dir/SUBDIR/INSIDE.TXT"
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"

mkdir -p "$tmp/z"
start_shell 80 25 PATH=$tmp:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z || exit 1
run_command "cd $dir; $prog"
wait_for_browser

# "$.$": the archives and the directories only.
text=$(screen_text)
echo "$text" | grep -qF '$.$' || bad "the top border does not show \$.\$"
echo "$text" | grep -qF "ALPHA    ZIP" || bad "ALPHA.ZIP not listed"
echo "$text" | grep -qF "BETA     ZIP" || bad "BETA.ZIP not listed"
echo "$text" | grep -qF "<SUBDIR>" || bad "the subdirectory not listed"
echo "$text" | grep -qE "README|NOTES|F10 +DAT" && bad "a file that is no archive is listed under \$.\$"
[ "$(count)" = 4 ] || bad "\$.\$ lists $(count) entries, not .., SUBDIR and the two archives"

# F6: every file.
keys F6
wait_for '*.*' || bad "F6 did not switch to *.*"
text=$(screen_text)
echo "$text" | grep -qF "F10      DAT" || bad "F10.DAT not listed under *.*"
total=$(count)
[ "$total" = 36 ] || bad "*.* lists $total entries, not 36"

# Cursor keys, paging, Home and End.
keys Down Down
[ "$(position)" = 3 ] || bad "Down Down: position $(position)"
keys Up
[ "$(position)" = 2 ] || bad "Up: position $(position)"
keys NPage
page=$(($(position) - 1))
[ "$page" -ge 10 ] || bad "PgDn moved to $(position)"
keys PPage
[ "$(position)" = 1 ] || bad "PgUp: position $(position)"
keys PPage
[ "$(position)" = 1 ] || bad "PgUp at the top: position $(position)"
keys End
[ "$(position)" = "$page" ] || bad "End: position $(position), page $page"
keys End
[ "$(position)" = "$total" ] || bad "End twice: position $(position)"
keys NPage
[ "$(position)" = "$total" ] || bad "PgDn on the last page: position $(position)"
keys Home Home
[ "$(position)" = 1 ] || bad "Home twice: position $(position)"

# Letter search: the file found stands on the first row.
keys r
first_row | grep -qF "README   TXT" || bad "r did not find README.TXT: $(first_row)"
# Space tags it.
keys Space
wait_for "[FILES TAGGED=    1" || bad "Space did not tag"

# F9: sort by name; the key shows on the top border.
keys F9
wait_for "Sort by Name, Extension, Date, Size, Tag, or Unsort?" || bad "no sort question"
keys n
border | grep -qF "╒N" || bad "the sort key is not on the border: $(border)"
first_row | grep -qF "<..>" || bad "the sorted list does not start at the top: $(first_row)"

# Into SUBDIR and back.
keys S
first_row | grep -qF "<SUBDIR>" || bad "S did not stop at SUBDIR: $(first_row)"
before=$(position)
keys Enter
wait_for 'SUBDIR\*.*' || bad "Enter did not enter SUBDIR: $(border)"
screen_text | grep -qF "INSIDE   TXT" || bad "SUBDIR's file not listed"
keys Escape
sleep 0.5
border | grep -qF 'SUBDIR\' && bad "Esc did not go back: $(border)"
[ "$(position)" = "$before" ] || bad "Esc came back at $(position), not on SUBDIR ($before)"
screen_text | grep -qE "│ <SUBDIR>" || bad "SUBDIR not shown after Esc"

# Alt-Q ends the program.
keys M-q
if ! wait_for "MARK-AFTER"; then
    bad "Alt-Q did not end the program"
else
    screen_text | grep -qF "rc=0 MARK-AFTER" || bad "exit status is not 0"
fi

finish_test
