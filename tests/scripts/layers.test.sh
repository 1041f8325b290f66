#!/usr/bin/env bash
# The layers the build enforces: with the include path the build gives a
# layer's library, a source there that includes a header of a layer above it
# (or beside it) does not compile, while the headers of its own layer and of
# the layers below it do.
set -u
build=${TRUX_BUILD_DIR:?}
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# check LAYER HEADER ok|refused
check() {
  local flags="$build/CMakeFiles/trux_$1.dir/flags.make" includes got
  includes=$(sed -n 's/^CXX_INCLUDES = //p' "$flags")
  printf '#include "%s"\n' "$2" >"$tmp/unit.cpp"
  # shellcheck disable=SC2086  # the flags are separate words
  if "$cxx" -std=c++20 -fsyntax-only $includes "$tmp/unit.cpp" 2>"$tmp/err"; then
    got=ok
  elif grep -q "No such file" "$tmp/err"; then
    got=refused
  else
    got="broken: $(head -3 "$tmp/err")"
  fi
  if [ "$got" != "$3" ]; then
    failed=$((failed + 1))
    echo "FAIL: $1 including $2: $got, not $3"
  fi
}

check pc pc/machine.h ok
check pc ui/screen.h refused
check pc config/config_block.h refused
check config pc/machine.h ok
check config ui/screen.h refused
check ui config/config_block.h ok
check ui browser/main_loop.h refused
check ui startup/startup.h refused
check dirbrowse dirbrowse/dir_browse.h ok
check dirbrowse browser/main_loop.h refused
check browser dirbrowse/dir_browse.h ok
check browser startup/startup.h refused

[ "$failed" -eq 0 ] && echo "layers: all refused as they should be"
exit "$failed"
