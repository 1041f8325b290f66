# Sourced by the end-to-end tests: talking to the test's own tmux server
# ($sock) and its session ($session), both set by the test.
T() { tmux -L "$sock" -f /dev/null "$@"; }
screen_text() { T capture-pane -p -t "$session" 2>/dev/null; }
# Row N of the screen, counted from 0.
row() { screen_text | sed -n "$(($1 + 1))p"; }
# Waits (at most about ten seconds) until the screen shows a text.
wait_for() {
    local i
    for i in $(seq 1 100); do
        screen_text | grep -qF -- "$1" && return 0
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
