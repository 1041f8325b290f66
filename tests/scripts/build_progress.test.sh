#!/usr/bin/env bash
# scripts/run.sh builds with scripts/setup.sh --progress: one line of
# progress instead of the build's output, which goes to BUILD_DIR/build.log,
# and the end of that log when the build fails. A stand-in cmake plays the
# build; every package counts as installed.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

mkdir -p "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'EOS'
#!/bin/sh
printf 'install ok installed'
EOS
cat >"$tmp/bin/cmake" <<'EOS'
#!/bin/sh
case "$1" in --build) ;; *) echo "-- Configuring done"; exit 0 ;; esac
for p in 5 5 40 99 100; do
    printf '[%3s%%] Building CXX object src/x.cpp.o\nsome compiler chatter\n' "$p"
done
if [ -n "${FAKE_BUILD_FAILS:-}" ]; then echo "x.cpp:1: error: it broke"; exit 2; fi
echo "[100%] Built target trux"
EOS
chmod +x "$tmp/bin/dpkg-query" "$tmp/bin/cmake"

out=$(PATH="$tmp/bin:$PATH" "$top/scripts/setup.sh" --progress "$tmp/build" 2>&1); rc=$?
[ "$rc" -eq 0 ] || bad "status $rc"
[ "$out" = $'Building TRUX ...\nBuilding TRUX ... done' ] || bad "output: [$out]"
grep -q "some compiler chatter" "$tmp/build/build.log" || bad "the build's output is not in build.log"

out=$(FAKE_BUILD_FAILS=1 PATH="$tmp/bin:$PATH" "$top/scripts/setup.sh" --progress "$tmp/build" 2>&1); rc=$?
[ "$rc" -eq 2 ] || bad "failed build: status $rc"
case $out in *"The build failed; the end of $tmp/build/build.log:"*"x.cpp:1: error: it broke"*) ;;
*) bad "failed build: [$out]" ;; esac

grep -q 'setup.sh" --progress' "$top/scripts/run.sh" || bad "run.sh does not build with --progress"

if [ $failed -ne 0 ]; then
    echo "$failed check(s) failed"
    exit 1
fi
echo "build progress: all checks passed"
