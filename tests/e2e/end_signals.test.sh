#!/usr/bin/env bash
# trux in tmux, ended from outside: the terminal closed (the tmux session
# killed), SIGTERM, SIGINT and SIGHUP, in the directory browser, while a
# program started with F5 runs, and during the F10 shell. Each time trux
# ends through its exit routine: the work directory Z# it made is gone,
# the terminal is back on its main screen, no process of the run is left,
# and a signal shows in the exit status (128 + its number).
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg
need_tools tmux
prog=$build/trux
use_server trux-end-$$
session=end
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
mkdir -p "$tmp/run" "$tmp/home"
# A program for F5 that stays until it is ended, leaving its process id.
printf '#!/bin/sh\necho $$ >%s/child.pid\nexec sleep 300\n' "$tmp" >"$tmp/run/SLEEPY.EXE"
chmod +x "$tmp/run/SLEEPY.EXE"
envs="env PS1='$ ' HOME=$tmp/home SHELL=/bin/bash PATH=$tmp:/usr/bin:/bin TERM=xterm-256color"

gone() {   # waits (at most about five seconds) until process $1 has ended
    local i
    for i in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# Starts trux in the session's shell; $pid is trux's process id.
start() {
    where=$1
    rm -rf "$tmp/child.pid" "$tmp/run/Z#"
    T new-session -d -s end -x 80 -y 25 "$envs bash --norc --noprofile" || { bad "tmux did not start"; return 1; }
    wait_for '$' || { bad "no shell prompt"; return 1; }
    T send-keys -t end "cd $tmp/run; $prog" Enter
    wait_for "The Archive Workbench" || { bad "the directory browser did not come up"; screen_text; return 1; }
    pid=$(pgrep -P "$(T display -p -t end '#{pane_pid}')" -x trux)
    [ -n "$pid" ] || { bad "no trux process"; return 1; }
    [ -d "$tmp/run/Z#" ] || bad "no work directory while trux runs"
}
# After a signal: the exit status, the main screen, no work directory.
ended_by() {
    gone "$pid" || { bad "trux is still running"; kill -9 "$pid"; }
    # (The shell gives up a command line whose program ended by SIGINT, so
    # the status is asked for on a line of its own.)
    T send-keys -t end "echo rc=\$? MARK-\"\"AFTER" Enter
    wait_for "MARK-AFTER" || { bad "the shell did not get the terminal back"; return; }
    screen_text | grep -qF "rc=$1 MARK-AFTER" || bad "exit status: $(screen_text | grep MARK-AFTER)"
    [ "$(T display -p -t end '#{alternate_on}')" = 0 ] || bad "alternate screen not left"
    [ ! -e "$tmp/run/Z#" ] || bad "the work directory was left behind"
}
child_gone() {
    local child
    child=$(cat "$tmp/child.pid" 2>/dev/null)
    [ -n "$child" ] || { bad "the program did not start"; return; }
    gone "$child" || { bad "the program outlived trux"; kill -9 "$child"; }
}
finish() { T kill-server >/dev/null 2>&1; sleep 0.2; }

# SIGTERM and SIGINT in the directory browser.
for sig in TERM:143 INT:130; do
    if start "SIG${sig%%:*}"; then
        kill -"${sig%%:*}" "$pid"
        ended_by "${sig##*:}"
    fi
    finish
done

# SIGHUP while a program started with F5 runs: the program goes first.
if start "SIGHUP during F5"; then
    keys F6
    keys S
    keys F5
    keys Enter
    for i in $(seq 1 50); do [ -s "$tmp/child.pid" ] && break; sleep 0.1; done
    kill -HUP "$pid"
    child_gone
    ended_by 129
fi
finish

# The terminal closed while the F10 shell runs: shell, trux and the
# program the shell runs all end.
where="closed during F10"
rm -rf "$tmp/child.pid" "$tmp/run/Z#"
if T new-session -d -s end -x 80 -y 25 "cd $tmp/run && exec $envs $prog"; then
    if wait_for "The Archive Workbench"; then
        pid=$(T display -p -t end '#{pane_pid}')
        keys F10
        if wait_for "Type EXIT to return to TRUX"; then
            keys "$tmp/run/SLEEPY.EXE" Enter
            for i in $(seq 1 50); do [ -s "$tmp/child.pid" ] && break; sleep 0.1; done
            T kill-server
            gone "$pid" || { bad "trux is still running"; kill -9 "$pid"; }
            child_gone
            [ ! -e "$tmp/run/Z#" ] || bad "the work directory was left behind"
        else
            bad "F10 did not start the shell"
        fi
    else
        bad "the directory browser did not come up"
    fi
else
    bad "tmux did not start"
fi
finish

# The terminal closed in the directory browser.
where="closed"
rm -rf "$tmp/run/Z#"
if T new-session -d -s end -x 80 -y 25 "cd $tmp/run && exec $envs $prog"; then
    if wait_for "The Archive Workbench"; then
        pid=$(T display -p -t end '#{pane_pid}')
        T kill-server
        gone "$pid" || { bad "trux is still running"; kill -9 "$pid"; }
        [ ! -e "$tmp/run/Z#" ] || bad "the work directory was left behind"
    else
        bad "the directory browser did not come up"
    fi
fi
finish

finish_test
