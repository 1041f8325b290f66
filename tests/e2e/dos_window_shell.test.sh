#!/usr/bin/env bash
# The exec front end in tmux. A program run by a plain spawn with screen
# setup 100 writes only inside the framed "DOS WINDOW", which stops after
# every full window of lines until a key is pressed and ends with the key
# bar "[PRESS ANY KEY TO RETURN TO TRUX]" (driven through trux-run, which
# starts up as trux does and runs one command through run_program). F10 in
# the directory browser hands the terminal to a shell whose prompt reads
# "Type EXIT to return to TRUX"; "exit" brings TRUX back with its screen as
# it was; Alt-F10 starts the shell in the extraction directory. The shell
# swapped out (a null command through the executor) has the same prompt.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux-run trux.cfg
need_tools tmux
dos_tmp="C:$(echo "$tmp" | tr / \\\\ | tr a-z A-Z)"
use_server trux-exec-$$
session=ex
# The clock may move on between two looks at the screen; the first shell
# also leaves the free memory figure lower (the browser keeps a screen save).
mask_clock() { sed 's/\[[0-9][0-9]:[0-9][0-9][ap]m\]/[CLOCK]/'; }
mask_memory() { mask_clock | sed 's/mem-avail= *[0-9,]*/mem-avail=N/'; }
# One line inside the window: the frame, the text, blanks, the frame.
inside() { printf '│%-78s│' "$1"; }
marker=$(printf '%-80s' "TRUX-RUN SCREEN MARKER")

mkdir -p "$tmp/z" "$tmp/work" "$tmp/ex" "$tmp/home"
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
echo "text" >"$tmp/work/README.TXT"
start_shell 80 25 HOME=$tmp/home SHELL=/bin/bash PATH=$tmp:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z || exit 1

# ---- A spawned program in the paged DOS window -------------------------------
run_command "cd $tmp/work; $build/trux-run 1 100 seq 1 45"
if ! wait_row 22 "$(inside 20)"; then
    echo "FAIL: the first page did not come up"
    screen_text
    exit 1
fi
sleep 0.5
# The first full window, nothing outside the frame.
[ "$(row 0)" = "$(printf '%-80s' "$marker")" ] || [ "$(row 0)" = "TRUX-RUN SCREEN MARKER" ] ||
    bad "row 0 changed: $(row 0)"
[ "$(row 24)" = "TRUX-RUN SCREEN MARKER" ] || [ "$(row 24)" = "$marker" ] || bad "row 24 changed: $(row 24)"
[ -z "$(row 1 | tr -d ' ')" ] || bad "row 1 changed: $(row 1)"
row 2 | grep -qF "[DOS WINDOW]" || bad "no DOS WINDOW title: $(row 2)"
for i in $(seq 1 20); do
    [ "$(row $((i + 2)))" = "$(inside "$i")" ] || bad "first page row $((i + 2)): $(row $((i + 2)))"
done
row 23 | grep -qF "PRESS ANY KEY" && bad "the key bar came before the output ended"
# The next window after a key.
keys Space
wait_row 22 "$(inside 40)" || bad "the second page did not come: $(row 22)"
[ "$(row 3)" = "$(inside 21)" ] || bad "second page starts with $(row 3)"
# The rest, then the key bar on the frame's bottom line.
keys Space
wait_for "[PRESS ANY KEY TO RETURN TO TRUX]" || bad "no key bar"
row 23 | grep -q '^╘\[PRESS ANY KEY TO RETURN TO TRUX\]═*╛$' || bad "key bar line: $(row 23)"
screen_text | grep -qxF "$(inside 45)" || bad "the last line is not shown"
keys Space
wait_for "run_program returned 0" || bad "run_program did not return 0: $(row 0)"
keys Space
wait_for "rc=0 MARK-AFTER" || bad "trux-run did not end with 0"

# ---- The swapped-out shell (a null command through the executor) -----------
keys "clear" Enter
run_command "cd $tmp/work; $build/trux-run 3 11"
if wait_for "Type EXIT to return to TRUX"; then
    screen_text | grep -qF "Swapping Enabled" || bad "no \"Swapping Enabled\" before the swapped shell"
    keys "exit" Enter
    wait_for "run_program returned 0" || bad "the swapped shell did not return 0: $(row 0)"
    keys Space
    wait_for "rc=0 MARK-AFTER" || bad "trux-run did not end with 0 after the swapped shell"
else
    bad "the swapped shell did not start"
    screen_text
fi

# ---- The DOS shell from the directory browser --------------------------------
keys "clear" Enter
run_command "cd $tmp/work; TRUXEX='$dos_tmp\\EX' $build/trux"
wait_for_browser
sleep 1
before=$(screen_text)
after=
keys F10
if wait_for "Type EXIT to return to TRUX"; then
    screen_text | grep -qF "$tmp/work>" || bad "the shell's prompt does not show the directory: $(screen_text)"
    keys "echo inside-the-shell" Enter
    wait_for "inside-the-shell" || bad "the shell did not run a command"
    keys "exit" Enter
    wait_for "CURRENT TRUX ENVIRONMENT" || bad "exit did not bring TRUX back"
    sleep 1
    after=$(screen_text)
    # The browser keeps the buffer it saved its screen in, which the memory
    # figure shows; everything else is as it was.
    [ "$(echo "$before" | mask_memory)" = "$(echo "$after" | mask_memory)" ] ||
        { bad "the screen after the shell differs"; diff <(echo "$before") <(echo "$after"); }
else
    bad "F10 did not start a shell with the TRUX prompt"
    screen_text
fi

# Alt-F10: the shell starts in the extraction directory, and TRUX is back
# where it was afterwards.
keys M-F10
if wait_for "Type EXIT to return to TRUX"; then
    screen_text | grep -qF "$tmp/ex>" || bad "Alt-F10's shell is not in the extraction directory: $(screen_text)"
    keys "exit" Enter
    wait_for "CURRENT TRUX ENVIRONMENT" || bad "exit did not bring TRUX back after Alt-F10"
    sleep 1
    # A second shell costs nothing: the screen, memory figure included, is
    # exactly as after the first.
    [ "$(screen_text | mask_clock)" = "$(echo "$after" | mask_clock)" ] ||
        { bad "the screen after the Alt-F10 shell differs"; diff <(echo "$after") <(screen_text); }
else
    bad "Alt-F10 did not start a shell"
fi

keys M-q
wait_for "rc=0 MARK-AFTER" || bad "trux did not end with 0 after Alt-Q"

finish_test
