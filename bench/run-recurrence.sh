#!/usr/bin/env bash
# Builds the optimised tree and times the recurrence expansion: 1,000 typical rules over
# one year beside dateutil on the same rules, and a FREQ=SECONDLY rule over a day.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
/usr/bin/python3 "$top/bench/recurrence_bench.py" "$build/bench/recurrence_bench"
