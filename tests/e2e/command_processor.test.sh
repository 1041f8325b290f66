#!/usr/bin/env bash
# The model's command processor in tmux, driven through trux-run (which
# starts up as trux does and runs one line through run_program): DOS's own
# DIR lists in the framed DOS window, a batch file's PAUSE there waits for
# a key, and with the terminal handed over (screen setup 11) TYPE writes on
# the terminal and PAUSE takes a key typed on it.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux-run trux.cfg
need_tools tmux
use_server trux-cp-$$
session=cp

mkdir -p "$tmp/z" "$tmp/work" "$tmp/home"
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
printf 'first line\r\nsecond line\r\n' >"$tmp/work/README.TXT"
printf 'x' >"$tmp/work/OTHER.DAT"
printf '@TYPE README.TXT\r\n@ECHO before the pause\r\n@PAUSE\r\n@ECHO after the pause\r\n' >"$tmp/work/WAIT.BAT"
start_shell 80 25 HOME=$tmp/home PATH=$tmp:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z || exit 1

# ---- DIR in the DOS window ----------------------------------------------------
run_command "cd $tmp/work; $build/trux-run 2 1 DIR /W"
if wait_for "[PRESS ANY KEY TO RETURN TO TRUX]"; then
    screen=$(screen_text)
    echo "$screen" | grep -qF "[DOS WINDOW]" || bad "no DOS window"
    echo "$screen" | grep -qF " Volume in drive C has no label" || bad "no volume line"
    echo "$screen" | grep -q "Directory of C:.*WORK" || bad "no \"Directory of\" line"
    echo "$screen" | grep -qF "OTHER.DAT" || bad "no OTHER.DAT in the wide listing"
    echo "$screen" | grep -qF "README.TXT" || bad "no README.TXT in the wide listing"
    echo "$screen" | grep -q "5 file(s) .* bytes" || bad "no totals line"
    echo "$screen" | grep -qF "bytes free" || bad "no free-space line"
    keys Space
    wait_for "run_program returned 0" || bad "DIR did not return 0: $(row 0)"
    keys Space
    wait_for "rc=0 MARK-AFTER" || bad "trux-run did not end with 0"
else
    bad "DIR did not show in the DOS window"
    screen_text
fi

# ---- PAUSE in the DOS window ---------------------------------------------------
keys "clear" Enter
run_command "$build/trux-run 2 1 WAIT"
if wait_for "Press any key to continue . . ."; then
    screen_text | grep -qF "after the pause" && bad "the batch file went on without a key"
    keys Space
    wait_for "after the pause" || bad "the key did not end the pause"
    wait_for "[PRESS ANY KEY TO RETURN TO TRUX]" || bad "no key bar after the batch file"
    keys Space
    wait_for "run_program returned 0" || bad "the batch file did not return 0: $(row 0)"
    keys Space
    wait_for "rc=0 MARK-AFTER" || bad "trux-run did not end with 0 after the batch file"
else
    bad "PAUSE did not show in the DOS window"
    screen_text
fi

# ---- The terminal handed over ----------------------------------------------------
keys "clear" Enter
run_command "$build/trux-run 2 11 WAIT"
if wait_for "Press any key to continue . . ."; then
    screen_text | grep -qF "second line" || bad "TYPE did not write on the terminal"
    screen_text | grep -qF "before the pause" || bad "ECHO did not write on the terminal"
    screen_text | grep -qF "after the pause" && bad "the batch file went on without a key"
    # The key ends the pause, the batch file and the run: TRUX's screen is
    # back.
    keys x
    wait_for "run_program returned 0" || bad "a key on the terminal did not end the pause: $(row 0)"
    keys Space
    wait_for "rc=0 MARK-AFTER" || bad "trux-run did not end with 0 after the handed-over run"
else
    bad "PAUSE did not show on the handed-over terminal"
    screen_text
fi

finish_test
