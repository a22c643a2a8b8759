#!/usr/bin/env bash
# Builds the optimised tree and times whole calendars: 10,000 events (a tenth recurring) read,
# written and expanded over one year, beside python3-icalendar and recurring-ical-events.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
/usr/bin/python3 "$top/bench/calendar_bench.py" "$build/bench/calendar_bench"
