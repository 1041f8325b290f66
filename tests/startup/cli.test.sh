#!/usr/bin/env bash
# The trux program from the outside, headless: the usage text, the
# configuration files it refuses and accepts, and the shipped trux.cfg.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${TRUX_BUILD_DIR:-$top/build}
trux=$build/trux
[ -x "$trux" ] || { echo "FAIL: $trux is not built"; exit 1; }
[ -f "$build/trux.cfg" ] || { echo "FAIL: $build/trux.cfg was not made"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

# Runs trux headless in $tmp/run with only the help file on the PATH.
mkdir -p "$tmp/run" "$tmp/help"
cp "$build/TRUX.hlp" "$tmp/help/"
run() {
    (cd "$tmp/run" && env -u TRUXCFG -u TRUXWORK PC_HEADLESS=1 PATH="$tmp/help:/usr/bin:/bin" "$@" "$trux" \
        </dev/null 2>&1 | tr -d '\r')
}
rc_of() {
    (cd "$tmp/run" && env -u TRUXCFG -u TRUXWORK PC_HEADLESS=1 PATH="$tmp/help:/usr/bin:/bin" "$@" "$trux" \
        </dev/null >/dev/null 2>&1)
    echo $?
}

# Usage.
want=$'TRUX Command line options are:\n\n/E{EXTRACT-DIRECTORY}\n/L running on LCD monitor\n/PLAY={macro file to play at startup}\n/C{config-file-name}\n/4 activate 4DOS description display'
got=$(cd "$tmp/run" && PC_HEADLESS=1 "$trux" "/?" </dev/null)
rc=$?
[ "$got" = "$want" ] || bad "usage text: got [$got]"
[ $rc -eq 0 ] || bad "usage exit code $rc"

# No configuration anywhere.
out=$(run)
rc=$(rc_of)
[ "$rc" -eq 1 ] || bad "missing configuration: exit code $rc"
case $out in
*"TRUX 10.8"*"The TRUX configuration file trux.cfg could not be found in the current directory or on the PATH."*"This release of TRUX must have an external config file."*"Use the truxcfg program to create the config file (truxcfg init)."*) ;;
*) bad "missing configuration: [$out]" ;;
esac

# Patches bytes of a copy of the shipped file: patch FILE OFFSET BYTES...
patch() {
    local f=$1 off=$2
    shift 2
    printf "$@" | dd of="$f" bs=1 seek="$off" conv=notrunc status=none
}
cfg=$build/trux.cfg
head -c 1761 "$cfg" >"$tmp/short.cfg"
cp "$cfg" "$tmp/old.cfg" && patch "$tmp/old.cfg" 1113 '\144\000'
cp "$cfg" "$tmp/corrupt.cfg" && patch "$tmp/corrupt.cfg" 1754 'XXQOVXZ'
cp "$cfg" "$tmp/lmark.cfg" && patch "$tmp/lmark.cfg" 1754 'XXQOVXL'
{ cat "$cfg"; printf 'extra bytes after the block'; } >"$tmp/long.cfg"

check_refused() {
    local name=$1 text=$2 out rc
    out=$(run TRUXCFG="$tmp/$name.cfg")
    rc=$(rc_of TRUXCFG="$tmp/$name.cfg")
    [ "$rc" -eq 1 ] || bad "$name: exit code $rc"
    case $out in *"$text"*) ;; *) bad "$name: [$out]" ;; esac
}
check_refused short "Error reading cfg file $tmp/short.cfg"
check_refused old $'TRUX.CFG has not been updated for this version of TRUX.\nRun the truxcfg program to write a new one (truxcfg init)\nand to set any options again (truxcfg set).'
check_refused corrupt "Configuration file $tmp/corrupt.cfg is corrupt"

for name in long lmark; do
    rc=$(rc_of TRUXCFG="$tmp/$name.cfg")
    [ "$rc" -eq 0 ] || bad "$name: refused (exit code $rc)"
done
# /C names the file too, and the work directory is gone afterwards.
rc=$(cd "$tmp/run" && PC_HEADLESS=1 PATH="$tmp/help:/usr/bin:/bin" "$trux" "/C$tmp/long.cfg" </dev/null >/dev/null 2>&1; echo $?)
[ "$rc" -eq 0 ] || bad "/C: exit code $rc"
[ ! -e "$tmp/run/Z#" ] || bad "the work directory was left behind"

# The shipped configuration: the defaults with the Linux archivers.
[ "$(stat -c %s "$cfg")" -eq 1762 ] || bad "trux.cfg is not 1762 bytes"
field() { dd if="$cfg" bs=1 skip="$1" count="$2" status=none | tr -d '\0'; }
[ "$(field 0 8)" = XXQOVXX ] || bad "opening marker"
[ "$(field 30 80)" = trux-zip ] || bad "PKZIP program: $(field 30 80)"
[ "$(field 110 80)" = trux-unzip ] || bad "PKUNZIP program"
[ "$(field 363 80)" = trux-view ] || bad "external viewer: $(field 363 80)"
[ "$(field 443 80)" = trux-pkunpak ] || bad "PKUNPAK program"
[ "$(field 523 80)" = trux-pkpak ] || bad "PKPAK program"
[ "$(field 616 80)" = trux-lha ] || bad "LHA program"
[ "$(field 786 79)" = trux-zoo ] || bad "ZOO program"
[ "$(field 1119 80)" = trux-arj ] || bad "ARJ program"
[ "$(field 1684 62)" = trux-rar ] || bad "RAR program"
[ "$(field 1292 80)" = trux-zip2exe ] || bad "ZIP self-extractor program: $(field 1292 80)"
for off_len in "866 80" "1372 80" "1471 80" "1559 60" "1619 60" "781 5"; do
    set -- $off_len
    [ -z "$(field "$1" "$2")" ] || bad "field at $1 should be empty: $(field "$1" "$2")"
done
[ "$(field 1683 1)" = Y ] || bad "alternative ZIP programs"
[ "$(od -An -tu2 -j1117 -N2 "$cfg" | tr -d ' ')" = 200 ] || bad "LHA version"
[ "$(field 1754 8)" = XXQOVXX ] || bad "closing marker"

if [ $failed -ne 0 ]; then
    echo "$failed check(s) failed"
    exit 1
fi
echo "cli: all checks passed"
