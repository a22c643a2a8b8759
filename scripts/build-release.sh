#!/usr/bin/env bash
# Installs what is missing and builds the optimised tree (no sanitizers) that
# the console and the benchmarks use. Prints the build directory.
#
#   bash scripts/build-release.sh [target...]   every target, the benchmarks included (the
#                                               benchmarks' command: each bench/run-*.sh runs
#                                               it first), or only those named (the run and
#                                               test commands build zezoda.did, which brings
#                                               its module zezoda-remote.so and the templates)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh >&2

build=${QMSY_RELEASE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQMSY_SANITIZE=OFF -DQMSY_BUILD_TESTS=OFF >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "${QMSY_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$top/$build"
