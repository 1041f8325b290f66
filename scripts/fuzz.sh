#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/*_fuzz.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz, and runs
# them over the seed corpus in tests/fuzz/corpus for about a minute in all.
# A crash, an overread or undefined behaviour fails the script; the input
# that caused it is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60, shared by the targets)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
total=${1:-60}
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRUX_FUZZ=ON -DTRUX_SANITIZE=ON -DTRUX_BENCH=OFF >/dev/null

targets=()
for src in "$top"/tests/fuzz/*_fuzz.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

per=$(( total / ${#targets[@]} ))
[ "$per" -ge 5 ] || per=5
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "fuzzing $t for ${per}s"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$t" -max_total_time="$per" -timeout=20 -rss_limit_mb=2048 -max_len=70000 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$work" "$top/tests/fuzz/corpus"
  rm -rf "$work"
  trap - EXIT
done
echo "Fuzzing found nothing."
