#!/usr/bin/env bash
# A nested archive in tmux with the shipped configuration: a ZIP inside a
# ZIP (made by zip) opens in place with Enter, the level on the frame; a
# file added to the nested copy goes back into the parent on Esc (checked
# with unzip); the work directory is empty again afterwards.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg adapters/trux-zip adapters/trux-unzip
need_tools tmux zip unzip
prog=$build/trux
session=n
use_server trux-nested-$$

dir=$tmp/arcs
mkdir -p "$dir" "$tmp/in/sub" "$tmp/check"
(
    cd "$tmp/in"
    echo "deep down" >deep.txt
    echo "alpha" >a.txt
    zip -q sub/inner.zip deep.txt
    zip -q "$dir/outer.zip" a.txt sub/inner.zip
)
[ -s "$dir/outer.zip" ] || { echo "FAIL: could not make outer.zip"; exit 1; }

T new-session -d -s n -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PATH=$build:$build/adapters:/usr/bin:/bin $prog outer.zip; sleep 60"
wait_for "[ZIP      ]" || { bad "the archive did not open"; dump; }
row 1 | grep -qF "OUTER.ZIP]" || { bad "OUTER.ZIP is not shown"; dump; }

# ---- In: the second member is the inner archive ----------------------------------------------
keys Down Enter
wait_for "deep" || { bad "Enter did not open the inner archive"; dump; }
row 1 | grep -qF "[1]" || { bad "the frame does not show level 1"; dump; }
row 1 | grep -qF "INNER.ZIP]" || bad "the frame does not name the nested copy"
copy=$(find "$dir/Z#" -iname inner.zip | head -n 1)
[ -n "$copy" ] || { bad "no nested copy in the work directory"; find "$dir" | sed 's/^/    /'; }

# ---- A file added to the nested archive, then Esc --------------------------------------------------
echo "a new one" >"$tmp/in/new.txt"
(cd "$tmp/in" && zip -q "$copy" new.txt)
keys Escape
wait_for "OUTER.ZIP]" || { bad "Esc did not go back to the parent"; dump; }
row 1 | grep -qF "[1]" && bad "the parent still shows a level"
[ -z "$(ls -A "$dir/Z#" 2>/dev/null)" ] || { bad "the work directory is not empty"; find "$dir/Z#" | sed 's/^/    /'; }

unzip -Z1 "$dir/outer.zip" | grep -qx "sub/inner.zip" || { bad "the parent lost sub/inner.zip"; unzip -l "$dir/outer.zip"; }
(cd "$tmp/check" && unzip -q -o "$dir/outer.zip" sub/inner.zip)
unzip -Z1 "$tmp/check/sub/inner.zip" | grep -qx "new.txt" ||
    { bad "the inner archive in the parent has no new.txt"; unzip -l "$tmp/check/sub/inner.zip"; }
unzip -Z1 "$tmp/check/sub/inner.zip" | grep -qx "deep.txt" || bad "the inner archive lost deep.txt"

keys M-q
sleep 0.5
[ "$(T display -p -t n '#{alternate_on}')" = 0 ] || bad "Alt-Q did not end the program"

finish_test
