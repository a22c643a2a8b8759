#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in its own tree and runs each for a bounded time, default 60 seconds, starting from its seed
# corpus fuzz/corpus/<target>/ (kept as it is; new inputs go to the build tree) and its
# dictionary fuzz/corpus/<target>.dict when there is one, with the options of
# fuzz/corpus/<target>.options (one libFuzzer flag a line, such as a longer -max_len) when
# there are some. Fails on any crash, leak, time-out or sanitizer report; the input that
# caused it is left in <build>/artifacts/.
#
#   bash scripts/fuzz.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

seconds=${1:-60}
build=${QMSY_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${QMSY_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQMSY_BUILD_FUZZ=ON -DQMSY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target qmsy_fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
status=0
while read -r target; do
  [ -n "$target" ] || continue
  work="$build/corpus/$target"
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/corpus/$target.dict" ] && options+=(-dict="fuzz/corpus/$target.dict")
  if [ -f "fuzz/corpus/$target.options" ]; then
    while read -r option; do
      [ -n "$option" ] && options+=("$option")
    done <"fuzz/corpus/$target.options"
  fi
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "${options[@]}" "$work" "fuzz/corpus/$target" \
      >"$build/$target.log" 2>&1; then
    echo "fuzz: $target FAILED (see $build/$target.log and $build/artifacts/)" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  fi
done <"$build/fuzz/targets.txt"
exit $status
