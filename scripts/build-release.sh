#!/usr/bin/env bash
# Installs what is missing and builds the optimised tree (no sanitizers) that
# the console and the benchmarks use. Prints the build directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh >&2

build=${QMSY_RELEASE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQMSY_SANITIZE=OFF -DQMSY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${QMSY_JOBS:-$(nproc)}" >&2
echo "$top/$build"
