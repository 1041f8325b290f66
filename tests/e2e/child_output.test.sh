#!/usr/bin/env bash
# What a program that was given the terminal wrote stays readable after it
# ends. F5 in the directory browser: the program's lines and "[TRUX] Press
# any key to continue." (over the top line, as on a PC) show together on
# the terminal's own screen until the key; then the browser is back on
# the PC screen. With TRACE=1 the trace lines come first on the cleared
# screen, the program's output after them, the last trace line after
# that.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux-run trux.cfg
need_tools tmux
use_server trux-child-$$
session=child
alternate() { T display -p -t child '#{alternate_on}'; }
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
mkdir -p "$tmp/run" "$tmp/z"
printf '#!/bin/sh\nfor n in one two three; do echo "line $n from the program"; done\n' >"$tmp/run/SAYSO.EXE"
chmod +x "$tmp/run/SAYSO.EXE"
start_shell 80 25 PATH=$tmp:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z || exit 1

T send-keys -t child "clear; cd $tmp/run; $build/trux" Enter
if wait_for "The Archive Workbench"; then
    keys F6
    keys S
    keys F5
    keys Enter
    if wait_for "[TRUX] Press any key to continue."; then
        text=$(screen_text)
        for n in two three; do
            echo "$text" | grep -qxF "line $n from the program" || bad "line $n of the program is not shown: $text"
        done
        [ "$(alternate)" = 0 ] || bad "the program's output is not on the terminal's own screen"
        keys x
        wait_for "The Archive Workbench" || bad "the browser did not come back after the key"
        [ "$(alternate)" = 1 ] || bad "the browser is not back on the PC screen"
        screen_text | grep -qF "line three from the program" && bad "the program's output is still shown"
    else
        bad "no key prompt after the program"
        screen_text
    fi
    keys M-q
else
    bad "the directory browser did not come up"
fi
wait_for '$' || bad "trux did not end"

T send-keys -t child "clear; TRACE=1 $build/trux-run 1 11 SAYSO.EXE" Enter
if wait_for "memory available ="; then
    keys Enter
    wait_for "Trace=1 rc1=0" || bad "no last trace line"
    text=$(screen_text)
    want=$(printf 'cmd=SAYSO.EXE\n.*\nmemory available = [0-9]*\nline one from the program\nline two from the program\nline three from the program\nTrace=1 rc1=0')
    echo "$text" | tr '\n' '\r' | grep -qE "$(echo "$want" | tr '\n' '\r')" || bad "trace and output: $text"
    keys Enter
    keys Enter
fi

finish_test
