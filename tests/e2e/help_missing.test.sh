#!/usr/bin/env bash
# Started with a valid configuration but no help file on the PATH, trux shows
# the framed error box "Help file TRUX.HLP not found" / "Program ending" in
# bright white on red with the box-drawing frame, waits for a key, ends with
# status 0 and leaves the terminal as it found it: main screen back, cursor
# visible, colours reset, nothing written after the line before it ran.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg
need_tools tmux
prog=$build/trux
cp "$build/trux.cfg" "$tmp/"
# Each terminal type gets a tmux server of its own.
session=help

run_term() {
    term=$1
    where=$term
    use_server trux-help-$$-$term
    # The PATH holds the configuration's directory but no TRUX.hlp.
    start_shell 100 30 PATH=$tmp:/usr/bin:/bin TERM=$term || return
    run_command "cd $tmp; echo MARK-\"\"BEFORE; $prog"
    if ! wait_for "Program ending"; then bad "no error box"; screen_text; return; fi

    local text
    text=$(screen_text)
    echo "$text" | grep -qF "╒═══" || bad "top-left corner and double line missing"
    echo "$text" | grep -qF "[ERROR MESSAGE]" || bad "title missing"
    echo "$text" | grep -qF "│                         Help file TRUX.HLP not found" || bad "first line missing or not centred"
    echo "$text" | grep -qF "Program ending" || bad "second line missing"
    echo "$text" | grep -qF "╘═" || bad "bottom-left corner missing"
    echo "$text" | grep -qF "[Press any key to continue]══" || bad "footer missing"
    echo "$text" | grep -qF "╛" || bad "bottom-right corner missing"
    # Colour 4Fh: bright white on red. Terminals with 16 colours get 97;
    # eight-colour ones bold white.
    local title
    title=$(T capture-pane -p -e -t help | grep -F "ERROR MESSAGE" | head -n 1)
    printf '%s' "$title" | grep -qE $'\e\\[([0-9;]*;)?41m|\e\\[41m' || bad "background is not red"
    printf '%s' "$title" | grep -qE $'\e\\[(97|1;37|37;1|38;5;15)m|\e\\[1m' || bad "foreground is not bright white"
    [ "$(T display -p -t help '#{alternate_on}')" = 1 ] || bad "the box is not on the alternate screen"

    # Still waiting for a key.
    sleep 0.5
    screen_text | grep -qF MARK-AFTER && bad "did not wait for a key"
    T send-keys -t help x
    if ! wait_for "MARK-AFTER"; then bad "did not end after a key"; return; fi
    text=$(screen_text)
    echo "$text" | grep -qF "rc=0 MARK-AFTER" || bad "exit status is not 0: $(echo "$text" | grep MARK-AFTER)"
    [ "$(T display -p -t help '#{alternate_on}')" = 0 ] || bad "alternate screen not left"
    [ "$(T display -p -t help '#{cursor_flag}')" = 1 ] || bad "cursor not visible"
    # Nothing between the line before and the line after.
    local between
    between=$(echo "$text" | sed -n '/^MARK-BEFORE$/,/MARK-AFTER/p' | sed '1d;$d')
    [ -z "$between" ] || bad "stray output: $between"
    local after_colours
    after_colours=$(T capture-pane -p -e -t help | grep -F "MARK-AFTER" | tail -n 1)
    printf '%s' "$after_colours" | grep -qE $'\e\\[[0-9;]*m' && bad "colours not reset after the end"
    T kill-server >/dev/null 2>&1
}

run_term xterm-256color
run_term screen
finish_test
