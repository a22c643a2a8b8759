# Sourced first by the benchmarks timed with hyperfine: console-start.sh with every target
# built, and a stop when hyperfine is missing.
source "$(dirname "${BASH_SOURCE[0]}")/console-start.sh"
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
