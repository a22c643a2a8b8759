#!/usr/bin/env bash
# Builds the optimised tree and times a user's history (count and first page) over two
# month files of 100,000 rows each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
"$build/bench/log_history_bench"
