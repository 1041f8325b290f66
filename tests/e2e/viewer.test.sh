#!/usr/bin/env bash
# trux in tmux, in a folder of text files: F3 (and Ctrl-Q) on a file in the
# directory list shows it in the internal viewer: CR-only lines one per row,
# escape sequences as glyphs, a long line moved sideways, tabs, a search and
# its repeat up to "Not Found", an empty file, the hex dump of a 20-byte
# file; Esc goes back to the list each time. Enter on a text member of a
# ZIP extracts it and shows it in the same viewer, and its copy is gone
# afterwards.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg
need_tools tmux zip unzip
prog=$build/trux
use_server trux-view-$$
session=view
# The viewer's status line (row 23) and its line number field.
status() { row 23; }

dir=$tmp/work
mkdir -p "$dir"
printf 'first\rsecond\rthird\r' >"$dir/CRONLY.TXT"
printf '\033[2J\033[31mred\033]0;title\007\001\n' >"$dir/ANSI.TXT"
: >"$dir/EMPTY.TXT"
for i in $(seq 1 100); do
    case $i in
    30 | 70) echo "line $i has the NEEDLE" ;;
    *) echo "line $i" ;;
    esac
done >"$dir/FIND.TXT"
printf 'ABCDEFGHIJKLMNOPQRST' >"$dir/HEX20.BIN"
{ for i in $(seq 0 29); do printf '%s' "${i}123456789" | cut -c1-10 | tr -d '\n'; done; echo; } >"$dir/LONG.TXT"
printf 'a\tb\n\tc\nabcd\te\n' >"$dir/TABS.TXT"
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
mkdir -p "$tmp/in"
printf 'member line one\r\nmember line two\r\n' >"$tmp/in/NOTE.TXT"
(cd "$tmp/in" && zip -q "$dir/DOCS.ZIP" NOTE.TXT) || { echo "FAIL: could not make DOCS.ZIP"; exit 1; }

mkdir -p "$tmp/z"
start_shell 80 25 PATH=$tmp:$build/adapters:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z || exit 1
run_command "cd $dir; $prog"
wait_for_browser
keys F6
wait_for "TABS     TXT" || { bad "F6 did not list the text files"; dump; }

# Opens the file the letter finds with the view key ($2, F3 when not given)
# and waits for its title.
open_file() {
    keys "$1"
    keys "${2:-F3}"
    wait_for "$3]" || { bad "no viewer on $3"; dump; }
}
close_viewer() {
    keys Escape
    wait_for "CURRENT TRUX ENVIRONMENT" || { bad "Esc did not go back to the list"; dump; }
}

# ---- CR-only lines -----------------------------------------------------------------------------
open_file c F3 CRONLY.TXT
# A row that shows exactly this text, in the frame.
shows() { row "$1" | grep -qE "^│$2 +│"; }
shows 1 first && shows 2 second && shows 3 third || { bad "CR-only lines are not one per row"; dump; }
status | grep -qE '^Line: +1 +Col: +1 +19 bytes' || { bad "status line: $(status)"; }
close_viewer

# ---- Escape sequences and control characters are glyphs, not terminal commands ------------------
open_file a F3 ANSI.TXT
shows 1 "←\[2J←\[31mred←]0;title ☺" || { bad "the escape sequences did not show as glyphs"; dump; }
screen_text | grep -qF "ANSI.TXT]" || bad "the screen was cleared by the file's escape sequence"
close_viewer

# ---- A long line, sideways ------------------------------------------------------------------------
open_file l F3 LONG.TXT
row 1 | grep -qF "│0123456789112345678921234567893" || { bad "the long line does not start at column 1"; dump; }
keys Right
row 1 | grep -qF "│567891123456789212345678931234" || { bad "Right did not move 5 columns"; dump; }
status | grep -qE 'Col: +6 ' || bad "Right: $(status)"
keys Left
status | grep -qE 'Col: +1 ' || bad "Left: $(status)"
close_viewer

# ---- Tabs -----------------------------------------------------------------------------------------
open_file t F3 TABS.TXT
shows 1 "a   b" && shows 2 "    c" && shows 3 "abcd    e" || { bad "tabs do not stop every 4 columns"; dump; }
close_viewer

# ---- Search and repeat (Ctrl-Q views internally too) -----------------------------------------------
open_file f C-q FIND.TXT
keys f
wait_for "FIND PANEL" || { bad "F did not open the find panel"; dump; }
keys n e e d l e Enter
wait_for "line 30 has the NEEDLE" || { bad "F needle did not find line 30"; dump; }
screen_text | grep -qF "FIND PANEL" && bad "the find panel stayed"
keys a
wait_for "line 70 has the NEEDLE" || { bad "A did not find line 70"; dump; }
screen_text | grep -qF "line 30 has" && bad "A stayed on the screen of line 30"
keys a
wait_for "Not Found. (press any key)" || { bad "A after the last find did not say Not Found"; dump; }
keys Space
wait_for "line 70 has the NEEDLE" || { bad "after Not Found the view did not stay on line 70"; dump; }
keys Home s
wait_for "Find(case-sen):" || { bad "S did not ask with the case-sensitive prompt"; dump; }
keys C-End n e e d l e Enter
wait_for "Not Found. (press any key)" || { bad "S needle found NEEDLE"; dump; }
keys Space
close_viewer

# ---- An empty file ---------------------------------------------------------------------------------
open_file e F3 EMPTY.TXT
wait_for "File is Empty" || { bad "no File is Empty"; dump; }
keys Down End
row 1 | grep -qF "│File is Empty" || { bad "keys changed the empty file's view"; dump; }
close_viewer

# ---- Hex of a 20-byte file -------------------------------------------------------------------------
open_file h F3 HEX20.BIN
keys h
wait_for " 000000  41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP" ||
    { bad "hex row 1"; dump; }
row 2 | grep -qE '^│ 000010  51 52 53 54 +QRST +│' || { bad "hex row 2: $(row 2)"; }
row 3 | grep -qE '^│ +│' || bad "a third hex row: $(row 3)"
keys h
row 1 | grep -qF "│ABCDEFGHIJKLMNOPQRST" || { bad "H did not go back to text"; dump; }
close_viewer

# ---- Enter on a text member of an archive --------------------------------------------------------
keys d Enter
wait_for "[ZIP      ]" || { bad "Enter did not open DOCS.ZIP"; dump; }
keys Enter
wait_for "NOTE.TXT]" || { bad "Enter on the member did not view it"; dump; }
shows 1 "member line one" && shows 2 "member line two" || { bad "the member is not shown a line per row"; dump; }
status | grep -qE '^Line: +1 +Col: +1 +34 bytes' || bad "member status line: $(status)"
keys Escape
wait_for "[ZIP      ]" || { bad "Esc did not go back to the member list"; dump; }
[ -z "$(find "$tmp/z" -name 'NOTE.TXT' 2>/dev/null)" ] || bad "the member's copy stayed in the work directory"
keys Escape
wait_for "CURRENT TRUX ENVIRONMENT" || { bad "Esc did not go back to the directory list"; dump; }

keys M-q
wait_for "MARK-AFTER" || bad "Alt-Q did not end the program"
screen_text | grep -qF "rc=0 MARK-AFTER" || bad "exit status is not 0"

finish_test
