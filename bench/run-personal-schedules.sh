#!/usr/bin/env bash
# Builds the optimised tree and times a user's schedules of three months (500 schedules, a
# tenth repeating) read from the groupware stand-in served by lighttpd over HTTP.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
"$build/bench/personal_schedules_bench"
