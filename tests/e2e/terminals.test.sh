#!/usr/bin/env bash
# trux on terminals of other kinds and sizes, in tmux: under TERM=vt100
# (no colours) the selection bar is reverse video; TERM=dumb is refused
# with a message and exit status 1; a terminal larger than the PC screen
# shows it in its middle; a configured 50-line screen is used on a terminal
# that is tall enough and becomes 25 lines on one that is not; while a
# terminal is too small for the screen, keys wait and are acted on only
# once it is large enough.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg
need_tools tmux zip
prog=$build/trux
use_server trux-terms-$$
session=terms
mkdir -p "$tmp/run" "$tmp/z" "$tmp/tall"
echo "member" >"$tmp/member.txt"
(cd "$tmp" && zip -q run/ALPHA.ZIP member.txt && zip -q run/BETA.ZIP member.txt)
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
# A configuration asking for 50 lines (the screen-lines word at offset 361).
cp "$build/trux.cfg" "$tmp/tall/trux.cfg"
printf '\062\000' | dd of="$tmp/tall/trux.cfg" bs=1 seek=361 conv=notrunc status=none

# Starts trux in a session of the given size: start WIDTH HEIGHT TERM [ENV...]
start() {
    local w=$1 h=$2 term=$3
    shift 3
    T kill-server >/dev/null 2>&1
    sleep 0.3
    T new-session -d -s terms -x "$w" -y "$h" \
        "cd $tmp/run && env PATH=$tmp:/usr/bin:/bin TRUXWORK=$tmp/z TERM=$term $* $prog; echo rc=\$? MARK-\"\"AFTER; sleep 60"
}

where=vt100
start 80 25 vt100
if wait_for "The Archive Workbench"; then
    # The first list row is the selection bar; the row below is not.
    bar=$(T capture-pane -p -e -t terms | sed -n 3p)
    next=$(T capture-pane -p -e -t terms | sed -n 4p)
    reverse=$'\e\\[([0-9]*;)*7(;[0-9]*)*m'
    printf '%s' "$bar" | grep -qE "$reverse" || bad "no reverse video on the selection bar: $(printf '%q' "$bar")"
    printf '%s' "$next" | grep -qE "$reverse" && bad "the next row is reverse too: $(printf '%q' "$next")"
else
    bad "the directory browser did not come up"
fi

where=dumb
start 80 25 dumb
wait_for "MARK-AFTER" || bad "trux did not end"
screen_text | grep -qF "TRUX needs a terminal that can place the cursor, which TERM=dumb cannot." ||
    bad "no message: $(screen_text)"
screen_text | grep -qF "rc=1 MARK-AFTER" || bad "exit status: $(screen_text | grep MARK-AFTER)"

where=centred
start 100 30 xterm-256color
if wait_for "The Archive Workbench"; then
    # (30 - 25) / 2 rows above, (100 - 80) / 2 columns to the left.
    [ -z "$(row 1 | tr -d ' ')" ] || bad "row 1 is not blank: $(row 1)"
    row 2 | grep -qE '^ {10} TRUX 10\.8--The Archive Workbench' || bad "title row: [$(row 2)]"
    row 3 | grep -qE '^ {10}╒' || bad "frame row: [$(row 3)]"
else
    bad "the directory browser did not come up"
fi

where="50 lines"
start 100 60 xterm-256color "TRUXCFG=$tmp/tall/trux.cfg"
if wait_for "The Archive Workbench"; then
    # 50 rows from row 5: the key legend on the last.
    row 54 | grep -qF "F1=HLP" || bad "the legend is not on row 54: $(screen_text | grep -n F1=HLP)"
else
    bad "the directory browser did not come up"
fi
where="50 lines on a short terminal"
start 80 30 xterm-256color "TRUXCFG=$tmp/tall/trux.cfg"
if wait_for "The Archive Workbench"; then
    screen_text | grep -qF "TRUX needs a terminal" && bad "the too-small notice instead of 25 lines"
    screen_text | grep -n "F1=HLP" | grep -q '^27:' || bad "not 25 lines: $(screen_text | grep -n F1=HLP)"
else
    bad "the directory browser did not come up: $(screen_text)"
fi

where="too small"
start 70 20 xterm-256color
if wait_for "TRUX needs a terminal of at least 80 x 25 characters."; then
    keys M-q
    sleep 0.5
    screen_text | grep -qF "MARK-AFTER" && bad "a key was acted on while the screen could not be seen"
    T resize-window -t terms -x 80 -y 25
    wait_for "rc=0 MARK-AFTER" || bad "the key typed meanwhile was not acted on once the screen showed"
else
    bad "no notice on a small terminal: $(screen_text)"
fi

finish_test
