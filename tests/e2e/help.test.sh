#!/usr/bin/env bash
# trux in tmux with the shipped help file: F1 in the file list shows its
# topic in the help window and Esc gives the list back as it was; in the
# extraction-path dialog F9 shows the directory tree of the drive typed,
# F1 there shows the tree's topic, and Enter on a directory makes it the
# extraction directory; F1 in an archive's member list shows that list's
# topic.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg TRUX.hlp
need_tools tmux zip
prog=$build/trux
use_server trux-help-$$
session=help

dir=$tmp/work
mkdir -p "$dir/OUT" "$dir/SUB/DEEP"
echo "some text" >"$tmp/member.txt"
(cd "$tmp" && zip -q "$dir/ALPHA.ZIP" member.txt)
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"

# D: is the folder; TRUX's work directory Z# is made in it.
start_shell 80 25 PATH=$tmp:/usr/bin:/bin TERM=xterm-256color PC_DRIVE_D=$dir || exit 1
run_command "cd $dir; $prog"
wait_for_browser
listed=$(screen_text)

# F1 in the file list.
keys F1
wait_for "[HELP]" || bad "F1 showed no help window"
text=$(screen_text)
echo "$text" | grep -qF "THE FILE LIST" || bad "not the file list's topic: $(dump)"
echo "$text" | grep -qF "{    file}" || bad "the topic's name is not on the frame"
echo "$text" | grep -qF "(PAGE 1)" || bad "no page number"
echo "$text" | grep -qF "[ESC=RETURN]" || bad "no footer"
keys Escape
[ "$(screen_text)" = "$listed" ] || bad "the list did not come back as it was: $(dump)"

# The extraction path: the tree of D:, its help, a directory chosen.
where="tree"
keys M-p
wait_for "[OUTPUT DIR]" || bad "Alt-P showed no dialog"
keys C-End
T send-keys -t "$session" -l "d:"
keys F9
wait_for "[DIRECTORY OF DRIVE D:]" || bad "F9 showed no tree: $(dump)"
text=$(screen_text)
echo "$text" | grep -qF "├──OUT" || bad "OUT is not in the tree"
echo "$text" | grep -qF "├──SUB" || bad "SUB is not in the tree"
echo "$text" | grep -qF "│  └──DEEP" || bad "DEEP is not under SUB"
echo "$text" | grep -qF "└──Z#" || bad "the work directory is not the last entry"
keys F1
wait_for "THE DIRECTORY TREE" || bad "F1 in the tree showed not the tree's topic: $(dump)"
keys Escape
wait_for "[DIRECTORY OF DRIVE D:]" || bad "the tree did not come back after the help"
# D:\, ALPHA.ZIP is no directory: OUT is the first entry below the root.
keys Down
row 20 | grep -qF 'D:\OUT' || bad "the path line does not show D:\\OUT: $(row 20)"
keys Enter
wait_for 'Extracted files will be put in' || bad "the file list did not come back: $(dump)"
screen_text | grep -A1 -F 'Extracted files will be put in' | grep -qF 'D:\OUT\' ||
    bad "the chosen directory is not the extraction directory: $(dump)"

# F1 in the member list.
where="archive"
keys Home
T send-keys -t "$session" -l "A"
keys Enter
wait_for "[D:\\ALPHA.ZIP]" || bad "ALPHA.ZIP did not open: $(dump)"
screen_text | grep -qF '[TO:D:\OUT\]' || bad "the archive does not extract into D:\\OUT"
keys F1
wait_for "THE ARCHIVE LIST" || bad "F1 showed not the member list's topic: $(dump)"
screen_text | grep -qF "{    main}" || bad "the topic's name is not on the frame"
keys Escape
sleep 0.3
screen_text | grep -qF "[HELP]" && bad "Esc did not close the help"

keys M-q
if ! wait_for "MARK-AFTER"; then
    bad "Alt-Q did not end the program"
else
    screen_text | grep -qF "rc=0 MARK-AFTER" || bad "exit status is not 0"
fi

finish_test
