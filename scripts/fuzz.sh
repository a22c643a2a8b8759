#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in its own tree and runs each for a bounded time, default 60 seconds, starting from its seed
# corpus fuzz/corpus/<target>/ (kept as it is; new inputs go to the build tree) and its
# dictionary fuzz/corpus/<target>.dict when there is one, with the options of
# fuzz/corpus/<target>.options (one libFuzzer flag a line, such as a longer -max_len) when
# there are some. The targets run side by side, QMSY_JOBS at a time (default: the cores), each
# on one core for the whole time. Fails on any crash, leak, time-out or sanitizer report; the
# input that caused it is left in <build>/artifacts/.
#
#   bash scripts/fuzz.sh [seconds]               build, then run
#   bash scripts/fuzz.sh --build-only            build the targets only
#   bash scripts/fuzz.sh --no-build [seconds]    run the targets already built
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

step=all
case "${1:-}" in
  --build-only) step=build; shift ;;
  --no-build) step=run; shift ;;
esac
seconds=${1:-60}
build=${QMSY_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${QMSY_JOBS:-$(nproc)}

if [ "$step" != run ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQMSY_BUILD_FUZZ=ON -DQMSY_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target qmsy_fuzz_targets
fi
[ "$step" != build ] || exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"

# Runs one target; its status is left in <build>/<target>.status.
fuzz_target() {
  local target=$1 status=0
  local work="$build/corpus/$target"
  mkdir -p "$work"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/corpus/$target.dict" ] && options+=(-dict="fuzz/corpus/$target.dict")
  if [ -f "fuzz/corpus/$target.options" ]; then
    while read -r option; do
      [ -n "$option" ] && options+=("$option")
    done <"fuzz/corpus/$target.options"
  fi
  "$build/fuzz/fuzz_$target" "${options[@]}" "$work" "fuzz/corpus/$target" \
    >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

targets=()
while read -r target; do
  [ -n "$target" ] && targets+=("$target")
done <"$build/fuzz/targets.txt"

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/$target.status"
  echo "fuzz: $target for ${seconds}s"
  fuzz_target "$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  if [ "$(cat "$build/$target.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $target FAILED (see $build/$target.log and $build/artifacts/)" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  fi
done
exit $status
