#!/usr/bin/env bash
# Builds the optimised tree and times the reading of schedule edit pages of 2 MiB beside
# small ones: the reply reader alone, and the whole call against the groupware stand-in
# served by lighttpd over HTTP.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
"$build/bench/edit_page_bench"
