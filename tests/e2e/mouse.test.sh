#!/usr/bin/env bash
# trux in tmux with the mouse and the Ctrl-C/Break intercept on: the mouse
# bar on the bottom row, a click on a list row moves the bar there, the
# labels of the mouse bar send their keys, holding the left button on [PDn]
# pages on and on while a click pages once, both buttons open the short
# menu and [Esc] closes it; Ctrl-C asks "Exit TRUX (Y or N)?->", N goes on
# with the list as it was and Y ends the program with status 0.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg truxcfg TRUX.hlp
need_tools tmux zip
use_server trux-mouse-$$
session=mouse

# The pointer's reports as a terminal sends them (SGR form, cells from 1):
# press and release of button b (0 left, 2 right) at screen (row, col).
press() { printf '\033[<%d;%d;%dM' "$1" $(($3 + 1)) $(($2 + 1)); }
release() { printf '\033[<%d;%d;%dm' "$1" $(($3 + 1)) $(($2 + 1)); }
send() { T send-keys -t "$session" -l "$1"; }
click() { send "$(press 0 "$1" "$2")$(release 0 "$1" "$2")"; sleep 0.3; settle; }
# A label of the mouse bar (row 24), by a column inside it.
bar() { click 24 "$1"; }

dir=$tmp/work
mkdir -p "$dir" "$tmp/z"
echo hi >"$tmp/m.txt"
for i in $(seq 100 159); do (cd "$tmp" && zip -q "$dir/A$i.ZIP" m.txt); done
cp "$build/trux.cfg" "$build/TRUX.hlp" "$tmp/"
"$build/truxcfg" set "$tmp/trux.cfg" mouse=Y ctrl-c-break-intercept=Y >/dev/null ||
    { echo "FAIL: truxcfg set"; exit 1; }

start_shell 80 25 PATH=$tmp:/usr/bin:/bin TERM=xterm-256color TRUXWORK=$tmp/z PC_MOUSE=3 || exit 1
run_command "cd $dir; $build/trux"
wait_for_browser
[ "$(count)" = 61 ] || bad "the list holds $(count) entries, not 61"

where="mouse bar"
row 24 | grep -qF '[PUp][PDn][Enter][Esc][MM][Sp][Y][N][F9][Help][Home][End][Tab][Exit]' ||
    bad "no mouse bar on the bottom row: [$(row 24)]"
row 23 | grep -qF 'F1=HLP' || bad "the key legend is not on the row above it: [$(row 23)]"

where="click on a row"
# The list's first row is screen row 2 (entry 1, "<..>").
click 5 10
[ "$(position)" = 4 ] || bad "a click on the fourth row: position $(position)"
click 2 20
[ "$(position)" = 1 ] || bad "a click on the first row: position $(position)"

where="labels"
bar 4     # down arrow
[ "$(position)" = 2 ] || bad "[down]: position $(position)"
bar 1     # up arrow
[ "$(position)" = 1 ] || bad "[up]: position $(position)"
bar 18    # [PDn], one click
page=$(($(position) - 1))
[ "$page" -ge 10 ] || bad "[PDn] clicked once moved to $(position)"
bar 13    # [PUp]
[ "$(position)" = 1 ] || bad "[PUp]: position $(position)"
bar 65; bar 65   # [End] twice: the last entry
[ "$(position)" = 61 ] || bad "[End][End]: position $(position)"
bar 60; bar 60   # [Home] twice: the first
[ "$(position)" = 1 ] || bad "[Home][Home]: position $(position)"

where="holding [PDn]"
send "$(press 0 24 18)"
sleep 0.8
send "$(release 0 24 18)"
sleep 0.3
settle
[ "$(position)" -gt $((2 * page + 1)) ] || bad "holding [PDn] paged to $(position) only (a page is $page)"
bar 60; bar 60

where="both buttons"
send "$(press 0 10 20)$(press 2 10 20)$(release 0 10 20)$(release 2 10 20)"
wait_for "View A File" || bad "both buttons did not open the short menu: $(dump)"
bar 30    # [Esc]
sleep 0.3
screen_text | grep -qF "View A File" && bad "[Esc] left the short menu open"
[ "$(position)" = 1 ] || bad "after the menu: position $(position)"
bar 36    # [MM]
wait_for "View A File" || bad "[MM] did not open the short menu"
send "$(press 2 10 20)$(release 2 10 20)"   # the right button alone: Esc
sleep 0.3
settle
screen_text | grep -qF "View A File" && bad "the right button did not close the short menu"

where="Ctrl-C"
click 6 10
before=$(screen_text | sed -n '2,23p')
keys C-c
wait_for "CTRL-C/BREAK INTERCEPT" || bad "Ctrl-C did not show the box: $(dump)"
row 3 | grep -qF "Exit TRUX (Y or N)?->" || bad "no question: [$(row 3)]"
keys x
screen_text | grep -qF "CTRL-C/BREAK INTERCEPT" || bad "x answered the box"
keys n
after=$(screen_text | sed -n '2,23p')
[ "$before" = "$after" ] || bad "N did not put the screen back: $(dump)"
keys Down
[ "$(position)" = 6 ] || bad "after N the list does not go on: position $(position)"
keys C-c
wait_for "CTRL-C/BREAK INTERCEPT" || bad "the second Ctrl-C did not show the box"
keys y
wait_for "rc=0 MARK-AFTER" || bad "Y did not end the program with status 0: $(dump)"

finish_test
