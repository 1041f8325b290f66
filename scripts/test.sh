#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once as
# built, once under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# short run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

"$top/scripts/setup.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j "$jobs")

"$top/scripts/setup.sh" "$top/build-asan" -DTRUX_SANITIZE=ON -DTRUX_BENCH=OFF
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs")

if [ -x "$top/scripts/fuzz.sh" ]; then
  "$top/scripts/fuzz.sh"
fi
echo "All tests passed."
