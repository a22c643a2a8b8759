#!/usr/bin/env bash
# Installs what is missing, checks the format of the sources, builds the Debug tree with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer (its tests and its fuzz targets over the
# same libraries), runs every test, runs the tests of the program as a web server starts it
# once more on the optimised build, then every fuzz target for a short while
# (QMSY_FUZZ_SECONDS, default 20, each). Exits non-zero on any failure or
# sanitizer report. Ends by printing when each phase started, how long it took, and the total.
#
# QMSY_JOBS (default: the cores) bounds the compile jobs and the fuzz targets run at once; the
# tests run twice as many at once (QMSY_TEST_JOBS): most of them spend their time waiting on the
# processes they start (the program, lighttpd, the stand-ins, a browser), one step after
# another, so that as many tests as cores leave the cores idle for a third of the time. While
# the sanitizer tree is built and its tests run, the optimised program is built beside them at
# the lowest priority, on the cores the others leave idle (its output in
# <build>/background-build.log).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

build=${QMSY_TEST_BUILD_DIR:-build-debug}
release=$top/${QMSY_RELEASE_BUILD_DIR:-build-release}
jobs=${QMSY_JOBS:-$(nproc)}
test_jobs=${QMSY_TEST_JOBS:-$((jobs * 2))}
times=$(mktemp)
background=
started=$SECONDS

# timed NAME COMMAND...: runs COMMAND and notes when it started and how long it took.
timed() {
  local name=$1 begin=$SECONDS status=0
  shift
  echo "$name $((begin - started))" >"$times.$name"
  "$@" || status=$?
  echo "$name $((begin - started)) $((SECONDS - begin)) $([ $status -eq 0 ] || echo FAILED)" \
    >>"$times"
  rm -f "$times.$name"
  return $status
}

# The phases' times, a phase cut short without its length.
report() {
  local status=$?
  if [ -n "$background" ]; then
    kill -- -"$background" 2>/dev/null || true
  fi
  cat "$times".* >>"$times" 2>/dev/null || true
  echo "== time of each phase (seconds): start, length"
  sort -n -k2 "$times" | while read -r name start length failed; do
    printf '%-14s %6s %6s %s\n' "$name" "$start" "${length:-?}" "${failed:-}"
  done
  printf '%-14s %6s %6d\n' total "" $((SECONDS - started))
  rm -f "$times" "$times".*
  exit $status
}
trap report EXIT

timed install bash scripts/install-deps.sh

# Every C and C++ source as the committed .clang-format writes it.
format_check() {
  git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}
timed format format_check

# The optimised program, in a process group of its own, from the start: at the lowest priority
# it takes only what the sanitizer build and the tests leave idle.
background_builds() {
  timed release-build nice -n 19 env QMSY_JOBS="$jobs" bash scripts/build-release.sh zezoda.did
}
mkdir -p "$build"
set -m
background_builds >"$build/background-build.log" 2>&1 &
background=$!
set +m

build_tree() {
  # A tree another compiler configured (GCC built the tests before) is configured afresh: on a
  # change of compiler CMake empties its cache and drops the options given with the change.
  if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DQMSY_SANITIZE=ON -DQMSY_BUILD_TESTS=ON -DQMSY_BUILD_FUZZ=ON >/dev/null &&
    cmake --build "$build" -j "$jobs"
}
timed build build_tree

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && timed ctest ctest --output-on-failure -j "$test_jobs" "$@")

if ! wait "$background"; then
  background=
  tail -n 60 "$build/background-build.log" >&2
  echo "The optimised program did not build (see $build/background-build.log)" >&2
  exit 1
fi
background=

# The optimised program, which the run command serves, through the tests that run the program
# as a web server does: it carries the C++ runtime itself and loads the network module beside
# it on first use. Their suites run side by side.
(cd "$build" && QMSY_CONSOLE_BINARY="$release/console/zezoda.did" timed release-cgi \
  ctest --output-on-failure -j "$test_jobs" -R '^console[.](CgiRunTest|CgiTimeOutTest|ConsoleServerTest)$')

QMSY_FUZZ_BUILD_DIR=$build timed fuzz bash scripts/fuzz.sh --no-build "${QMSY_FUZZ_SECONDS:-20}"
