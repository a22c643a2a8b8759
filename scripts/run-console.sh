#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts the console.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
echo "Built the libraries in $build."
echo "The console program is not built yet: only the runtime library stands so far."
