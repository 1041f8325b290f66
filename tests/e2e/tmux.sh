# Sourced by the end-to-end tests right after `set -u`:
#     . "$(dirname "$0")/tmux.sh"
# It sets $top and $build, makes the test's scratch directory $tmp (a short
# path, so that its DOS form is the same name), and at the end kills every
# tmux server the test started and removes $tmp. A test talks to the
# server named last with use_server and to its session $session.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TRUX_BUILD_DIR:-$top/build}
servers=()
sock=
session=${session:-}
tmp=$(mktemp -d /tmp/trxXXXXX)

e2e_cleanup() {
    local s
    for s in "${servers[@]}"; do tmux -L "$s" -f /dev/null kill-server >/dev/null 2>&1; done
    # A shell may still be writing its history as its server goes.
    rm -rf "$tmp" 2>/dev/null || { sleep 0.5; rm -rf "$tmp"; }
}
trap e2e_cleanup EXIT

# Each argument a program or file the build makes; the test stops when one
# is missing.
need_built() {
    local f
    for f in "$@"; do
        [ -e "$build/$f" ] || { echo "FAIL: $build/$f is not built"; exit 1; }
    done
}
# Each argument a command the test needs on the PATH.
need_tools() {
    local t
    for t in "$@"; do
        command -v "$t" >/dev/null || { echo "FAIL: $t is not installed (scripts/setup.sh installs it)"; exit 1; }
    done
}

# A tmux server of the test's own (the name ends up in the clean-up).
use_server() {
    sock=$1
    servers+=("$1")
}
T() {
    [ -n "$sock" ] || { echo "FAIL: no tmux server chosen (use_server)"; return 1; }
    tmux -L "$sock" -f /dev/null "$@"
}
# A session $session of COLS x ROWS running a plain bash with the prompt
# "$ " and the environment assignments given, ready for typed commands.
# 1, after a FAIL line, when the shell did not come up.
start_shell() {
    local cols=$1 rows=$2
    shift 2
    T new-session -d -s "$session" -x "$cols" -y "$rows" "env PS1='$ ' $* bash --norc --noprofile" ||
        { bad "tmux did not start"; return 1; }
    wait_for '$' || { bad "no shell prompt"; return 1; }
}

# Types a command line in the session's shell, followed by what shows its
# exit status: "rc=N MARK-AFTER" (typed as MARK-""AFTER, so that the typed
# line itself cannot match).
run_command() { T send-keys -t "$session" "$1; echo rc=\$? MARK-\"\"AFTER" Enter; }
# Waits for the directory browser (its environment panel); the test stops
# when it does not come up.
wait_for_browser() {
    wait_for "CURRENT TRUX ENVIRONMENT" && return 0
    echo "FAIL: the directory browser did not come up"
    screen_text
    exit 1
}

screen_text() { T capture-pane -p -t "$session" 2>/dev/null; }
# Row N of the screen, counted from 0.
row() { screen_text | sed -n "$(($1 + 1))p"; }
dump() { screen_text | sed 's/^/    | /'; }
# Waits (at most about ten seconds) until the screen shows a text.
wait_for() {
    local i
    for i in $(seq 1 100); do
        screen_text | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
# Waits until screen row r reads exactly the text.
wait_row() {
    local i
    for i in $(seq 1 100); do
        [ "$(row "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits until the screen has stopped changing (at most about three seconds).
settle() {
    local prev cur i
    prev=$(screen_text)
    for i in $(seq 1 30); do
        sleep 0.1
        cur=$(screen_text)
        [ "$cur" = "$prev" ] && return 0
        prev=$cur
    done
}
# Types keys and gives the program time to act on them and draw.
keys() {
    T send-keys -t "$session" "$@"
    sleep 0.3
    settle
}

# The list's position counter "[   n of    m]": n, and m.
position() { screen_text | sed -n 's/.*\[ *\([0-9]*\) of *[0-9]*\].*/\1/p' | head -n 1; }
count() { screen_text | sed -n 's/.*\[ *[0-9]* of *\([0-9]*\)\].*/\1/p' | head -n 1; }

# A failed check: counted, and said with the case it belongs to ($where,
# when the test sets it).
failed=0
where=
bad() {
    failed=$((failed + 1))
    echo "FAIL${where:+ [$where]}: $*"
}
# The test's end: its result as the exit status.
finish_test() {
    if [ "$failed" -gt 0 ]; then
        echo "$failed check(s) failed"
        exit 1
    fi
    echo "PASS"
    exit 0
}
