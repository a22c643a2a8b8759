#!/usr/bin/env bash
# Installs what is missing, builds the Debug tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, runs the tests of the program as a web
# server starts it once more on the optimised build, then every fuzz target for a short
# while (QMSY_FUZZ_SECONDS, default 20, each). Exits non-zero on any failure or
# sanitizer report.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh

# Every C and C++ source as the committed .clang-format writes it.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

build=${QMSY_TEST_BUILD_DIR:-build-debug}
jobs=${QMSY_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQMSY_SANITIZE=ON -DQMSY_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@")

# The optimised program, which the run command serves, through the tests that run the program
# as a web server does: it carries the C++ runtime itself and loads the network module beside
# it on first use.
release=$(QMSY_JOBS=$jobs bash scripts/build-release.sh)
QMSY_CONSOLE_BINARY="$release/console/zezoda.did" "$build/tests/console/console_tests" \
  --gtest_filter='CgiRunTest.*:CgiTimeOutTest.*:ConsoleServerTest.*'

bash scripts/fuzz.sh "${QMSY_FUZZ_SECONDS:-20}"
