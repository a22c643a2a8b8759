#!/usr/bin/env bash
# Builds the optimised tree and measures the reading of Cybozu replies at the bounds the
# client accepts and beyond them: CPU time and peak memory, each reply in a process of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
"$build/bench/cybozu_reply_bench"
