#!/usr/bin/env bash
# The adapters started the way TRUX starts them: a DOS command line given
# to the model's command processor (trux-run, headless), which finds them
# on the PATH the DOS way, hands DOS paths on as host paths, copies list
# files with their paths translated, and takes a quoted word as one name.
set -euo pipefail
build="${TRUX_BUILD_DIR:?}"
export PATH="$build:$build/adapters:$PATH" PC_HEADLESS=1 TZ=UTC
# An 8.3 name, so that the DOS path below names it directly.
dir=$(mktemp -d /tmp/tmXXXXXX)
trap 'rm -rf "$dir"' EXIT
dos="C:$(tr '/a-z' '\\A-Z' <<<"$dir")"
failures=0
bad() { echo "FAIL: $*"; failures=$((failures + 1)); }
run_dos() { (cd "$1" && timeout 60 "$build/trux-run" "$2" 20 "$3" >"$dir/run.log" 2>&1) || true; }

mkdir -p "$dir/src" "$dir/out"
printf 'a\n' >"$dir/src/A.TXT"
printf 'dash\n' >"$dir/src/-RF"
printf 'pipe\n' >"$dir/src/a|b"

# The alternative ZIP definition's add-from-a-list line: the list on the
# standard input, its lines DOS paths.
printf '%s\r\n' "$dos\\SRC\\A.TXT" "$dos\\SRC\\-RF" >"$dir/\$z.\$"
run_dos "$dir" 2 "TRUX-ZIP -j $dos\\N.ZIP -@ < $dos\\\$z.\$"
[ "$(unzip -Z1 "$dir/N.ZIP" | sort | tr '\n' ' ')" = "-RF A.TXT " ] || bad "zip from a list: $(cat "$dir/run.log")"

# ARJ's list prefix "!": the command processor hands on a translated copy.
(cd "$dir/src" && arj a -y ../T.ARJ A.TXT -- -RF 'a|b' >/dev/null)
printf 'A.TXT\r\n-RF\r\n' >"$dir/X.LST"
run_dos "$dir/out" 1 "TRUX-ARJ e $dos\\T.ARJ !$dos\\X.LST"
[ "$(cat "$dir/out/A.TXT" 2>/dev/null)" = a ] && [ "$(cat "$dir/out/-RF" 2>/dev/null)" = dash ] ||
    bad "arj through a list: $(cat "$dir/run.log")"

# A quoted name with a pipe in it is that member, not a pipe.
run_dos "$dir/out" 2 "TRUX-ARJ e $dos\\T.ARJ \"a|b\""
[ "$(cat "$dir/out/a|b" 2>/dev/null)" = pipe ] || bad "quoted name: $(cat "$dir/run.log")"
[ ! -e "$dir/out/b" ] && [ ! -e "$dir/b" ] || bad "a pipe was made of the name"

# EXPAND.EXE, the name TRUX looks for, is found the DOS way.
printf 'expanded text, expanded text\n' >"$dir/S.TXT"
(cd "$dir" && mscompress S.TXT && mv S.TXT_ S.TX_ && rm S.TXT)
run_dos "$dir" 1 "EXPAND.EXE $dos\\S.TX_ $dos\\OUT\\S.TXT"
[ "$(cat "$dir/out/S.TXT" 2>/dev/null)" = "expanded text, expanded text" ] || bad "EXPAND.EXE: $(cat "$dir/run.log")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
