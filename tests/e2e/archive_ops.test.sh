#!/usr/bin/env bash
# The archive operations in tmux with the shipped configuration and
# Debian's archivers behind the adapters, on archives zip and arj make:
# E extracts the highlighted member into the extraction directory (the
# same bytes), replacing a file that is there after a question or, after
# O, without one, Ctrl-E the
# tagged members, Alt-X all; A adds the files the dialog names (shown after the archive
# is read again), D deletes after "(Y or N)->", s, S and Alt-C take the
# comments typed into zip, Ctrl-D deletes the tagged members, Alt-R renames
# one, Ctrl-T sets the archive's date to its member's, T on a damaged archive
# shows the archiver's error code, Ctrl-S takes a ZIP comment out (the file
# shorter by its length, its date kept), Ctrl-Y copies tagged members into
# an ARJ archive, Alt-C in the directory browser gives the tagged archives
# the comment in a file; and the terminal closed while a rename's archiver runs
# leaves the archive as it was and no work directory.
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux trux.cfg adapters/trux-zip adapters/trux-unzip adapters/trux-arj
need_tools tmux zip unzip arj
prog=$build/trux
session=o
runs=0

dir=$tmp/arcs
mkdir -p "$dir" "$tmp/in" "$tmp/out" "$tmp/src"
(
    cd "$tmp/in"
    echo "alpha alpha" >a.txt
    seq 1 2000 >b.txt
    echo "charlie" >c.txt
    zip -q "$dir/docs.zip" a.txt b.txt c.txt
    echo "A comment on the archive" | zip -q -z "$dir/docs.zip"
    cp "$dir/docs.zip" "$dir/spare.zip"
)
echo "a new file" >"$tmp/src/new.txt"
TZ=UTC touch -d '2020-05-06 07:08:10' "$dir/docs.zip"

# The DOS form of a host path under /, which is C:.
dos() { echo "C:$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'; }

next_server() {
    [ -n "$sock" ] && T kill-server >/dev/null 2>&1
    runs=$((runs + 1))
    use_server trux-ops-$$-$runs
}
# trux on $1 (in $dir) with $tmp/out as the extraction directory and the
# configuration $2 (the shipped one by default).
start() {
    next_server
    local cfg=${2:-$build/trux.cfg}
    T new-session -d -s o -x 80 -y 25 -c "$dir" \
        "env TERM=xterm-256color PATH=$build:$build/adapters:/usr/bin:/bin $prog /C$cfg /E$tmp/out $1; sleep 60"
    wait_for "[ZIP      ]" || { bad "$1 did not open"; dump; return 1; }
}

# ---- E, A, D --------------------------------------------------------------------------------
where=extract
start docs.zip
keys Down E
settle
cmp -s "$tmp/out/b.txt" "$tmp/in/b.txt" || bad "E did not extract b.txt as it is in the archive"
# The archiver asks before it replaces a file that is there (n and Enter keep it);
# after O, extracting replaces it without a question.
echo "changed on disk" >"$tmp/out/b.txt"
keys E
wait_for "b.txt exists. Overwrite?" || { bad "no question before replacing b.txt"; dump; }
keys n Enter
settle
[ "$(cat "$tmp/out/b.txt")" = "changed on disk" ] || bad "E replaced b.txt after n"
keys O E
cmp -s "$tmp/out/b.txt" "$tmp/in/b.txt" || bad "E with overwriting on did not replace b.txt"
where=extract-tagged
rm -f "$tmp/out/"*
keys C-Home Space Down Down Space C-e
[ "$(ls "$tmp/out" | tr '\n' ' ')" = "a.txt c.txt " ] || bad "Ctrl-E extracted [$(ls "$tmp/out")]"
where=extract-all
rm -f "$tmp/out/"*
keys M-x
[ "$(ls "$tmp/out" | tr '\n' ' ')" = "a.txt b.txt c.txt " ] || bad "Alt-X extracted [$(ls "$tmp/out")]"
keys C-Home Space Down Down Space
where=add
keys A
wait_for "FILESPECS>" || { bad "no ADD dialog"; dump; }
# The first key typed replaces the proposed text.
keys "$(dos "$tmp/src/new.txt")" Enter
wait_for " new " || { bad "the new member is not shown"; dump; }
unzip -Z1 "$dir/docs.zip" | grep -qx "new.txt" || bad "new.txt is not in the archive"
where=delete
keys C-Home D
wait_for "(Y or N)->" || { bad "no question before deleting"; dump; }
keys Y
settle
unzip -Z1 "$dir/docs.zip" | grep -qx "a.txt" && bad "a.txt was not deleted"
unzip -Z1 "$dir/docs.zip" | grep -qx "b.txt" || bad "b.txt went too"
keys M-q

# ---- Ctrl-S: the comment out, the date kept ------------------------------------------------------
where=comment
size=$(stat -c %s "$dir/spare.zip")
length=$(unzip -zq "$dir/spare.zip" | head -c 100 | tr -d '\n' | wc -c)
TZ=UTC touch -d '2020-05-06 07:08:10' "$dir/spare.zip"
stamp=$(stat -c %Y "$dir/spare.zip")
start spare.zip
keys C-s
wait_for "Comments have been removed from:" || { bad "no report"; dump; }
keys Enter
[ "$(stat -c %s "$dir/spare.zip")" -eq $((size - length)) ] ||
    bad "size $(stat -c %s "$dir/spare.zip"), wanted $((size - length))"
[ "$(stat -c %Y "$dir/spare.zip")" = "$stamp" ] || bad "the date changed"
[ -z "$(unzip -zq "$dir/spare.zip")" ] || bad "the comment is still there"

# ---- Ctrl-Y into an ARJ archive ----------------------------------------------------------------
where=copy
keys Space Space C-y
wait_for "COPY TO:" || { bad "no target prompt"; dump; }
keys "$(dos "$dir/copy.arj")" Enter
wait_for "File to copy to does not exist" || { bad "no offer to make the target"; dump; }
keys F10
settle
names=$(arj l "$dir/COPY.ARJ" 2>/dev/null | awk '/\.txt/ { print $1 }' | sort | tr '\n' ' ')
[ "$names" = "a.txt b.txt " ] || bad "COPY.ARJ holds [$names]"
keys M-q

# ---- Typed comments (s, Alt-C), Ctrl-D, Alt-R, Ctrl-T ----------------------------------------------
# The archivers read the comments from the terminal TRUX runs them on.
where=comments
(cd "$tmp/in" && zip -q "$dir/notes.zip" a.txt b.txt c.txt)
start notes.zip
keys s
wait_for "Enter comment for a.txt" || { bad "zip asks for no member comment"; dump; }
keys "first member comment" Enter
settle
zipnote "$dir/notes.zip" | grep -qx "first member comment" || bad "a.txt has no comment: $(zipnote "$dir/notes.zip")"
# S asks for every member's comment, in the archive's order.
keys S
wait_for "Enter comment for a.txt" || { bad "zip asks for no comment of a.txt"; dump; }
keys "comment of a" Enter
wait_for "Enter comment for b.txt" || { bad "zip asks for no comment of b.txt"; dump; }
keys "comment of b" Enter
wait_for "Enter comment for c.txt" || { bad "zip asks for no comment of c.txt"; dump; }
keys "comment of c" Enter
settle
notes=$(zipnote "$dir/notes.zip" | grep '^comment of' | tr '\n' ' ')
[ "$notes" = "comment of a comment of b comment of c " ] || bad "the members' comments are [$notes]"
keys M-c
wait_for "comment" || { bad "zip asks for no archive comment"; dump; }
keys "typed archive comment" Enter "." Enter
settle
[ "$(unzip -zq "$dir/notes.zip")" = "typed archive comment" ] || bad "archive comment [$(unzip -zq "$dir/notes.zip")]"
where=delete-tagged
keys C-Home Space Space C-d
wait_for "Delete tagged files from COMPR file?" || { bad "no question before deleting the tagged"; dump; }
keys Y
settle
[ "$(unzip -Z1 "$dir/notes.zip" | tr '\n' ' ')" = "c.txt " ] || bad "left: $(unzip -Z1 "$dir/notes.zip" | tr '\n' ' ')"
where=rename
keys M-r
wait_for "NEW-NAME" || { bad "no rename window"; dump; }
keys LAST.TXT Enter
settle
[ "$(unzip -Z1 "$dir/notes.zip" | tr '\n' ' ')" = "LAST.TXT " ] || bad "after the rename: $(unzip -Z1 "$dir/notes.zip")"
[ "$(unzip -p "$dir/notes.zip" LAST.TXT)" = "charlie" ] || bad "LAST.TXT is not c.txt"
where=date
TZ=UTC touch -d '2001-02-03 04:05:06' "$dir/notes.zip"
keys C-t
settle
# The member's time is c.txt's, to the two seconds a DOS time holds.
diff=$(($(stat -c %Y "$dir/notes.zip") - $(stat -c %Y "$tmp/in/c.txt")))
[ "${diff#-}" -le 2 ] || bad "the archive's date is $(stat -c %y "$dir/notes.zip"), c.txt's $(stat -c %y "$tmp/in/c.txt")"
keys M-q

# ---- The directory browser: a comment file for the tagged archives ----------------------------------
where=dir-comment
mkdir -p "$tmp/many"
(cd "$tmp/in" && zip -q "$tmp/many/a.zip" a.txt && zip -q "$tmp/many/b.zip" c.txt)
echo "Comment from a file" >"$tmp/note.txt"
TZ=UTC touch -d '2020-05-06 07:08:10' "$tmp/many/a.zip" "$tmp/many/b.zip"
stamp=$(stat -c %Y "$tmp/many/a.zip")
next_server
T new-session -d -s o -x 80 -y 25 -c "$tmp/many" \
    "env TERM=xterm-256color PATH=$build:$build/adapters:/usr/bin:/bin $prog /C$build/trux.cfg /E$tmp/out; sleep 60"
wait_for "B        ZIP" || { bad "no directory list"; dump; }
# "..", the work directory, A.ZIP, B.ZIP.
keys Down Down Space Down Space M-c
wait_for "Enter Filespec that contains comment information" || { bad "no comment-file prompt"; dump; }
keys "$(dos "$tmp/note.txt")" Enter
settle
for f in a b; do
    [ "$(unzip -zq "$tmp/many/$f.zip")" = "Comment from a file" ] || bad "$f.zip's comment is [$(unzip -zq "$tmp/many/$f.zip")]"
    [ "$(stat -c %Y "$tmp/many/$f.zip")" = "$stamp" ] || bad "$f.zip's date changed"
done
keys M-q

# ---- T on a damaged archive ----------------------------------------------------------------------
where=test
python3 - "$dir/spare.zip" "$dir/bad.zip" <<'EOF'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[300] ^= 0x55
open(sys.argv[2], 'wb').write(b)
EOF
start bad.zip
keys T
wait_for "ERROR CODE=" || { bad "no error box for the damaged archive"; dump; }
keys Enter Enter
keys M-q

# ---- The terminal closed while the rename's archiver runs -------------------------------------------
# The add of the rename is done by a ZIP program that changes the archive
# and then takes its time: the terminal goes meanwhile.
where=closed
cat >"$tmp/slowzip" <<EOF
#!/bin/sh
"$build/adapters/trux-zip" "\$@"
touch "$tmp/added"
echo \$\$ >"$tmp/slow.pid"
exec sleep 60
EOF
chmod +x "$tmp/slowzip"
python3 - "$build/trux.cfg" "$tmp/slow.cfg" "$tmp/slowzip" <<'EOF'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
name = sys.argv[3].encode() + b'\0'
b[30:30 + len(name)] = name
open(sys.argv[2], 'wb').write(b)
EOF
cp "$dir/docs.zip" "$tmp/before.zip"
start docs.zip "$tmp/slow.cfg"
pid=
for p in $(pgrep -f "/C$tmp/slow.cfg"); do [ "$(cat /proc/"$p"/comm 2>/dev/null)" = trux ] && pid=$p; done
[ -n "$pid" ] || bad "no trux process"
keys M-r
wait_for "NEW-NAME" || { bad "no rename window"; dump; }
keys RENAMED.TXT Enter
for i in $(seq 1 100); do [ -e "$tmp/added" ] && break; sleep 0.1; done
[ -e "$tmp/added" ] || bad "the add did not run"
T kill-server
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { bad "trux is still running"; kill -9 "$pid"; }
cmp -s "$dir/docs.zip" "$tmp/before.zip" || { bad "the archive was not put back"; unzip -l "$dir/docs.zip"; }
[ ! -e "$dir/Z#" ] || { bad "the work directory was left"; find "$dir/Z#" | sed 's/^/    /'; }
slow=$(cat "$tmp/slow.pid" 2>/dev/null)
if [ -n "$slow" ] && kill -0 "$slow" 2>/dev/null; then
    bad "the archiver outlived trux"
    kill -9 "$slow"
fi

finish_test
