# Sourced first by the benchmarks timed with hyperfine. Sets top (the repository), build (the
# Release build, made when missing or out of date) and work (a directory removed at exit, made
# under QMSY_BENCH_DIR, else TMPDIR, else /tmp); stops when hyperfine is missing.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
work=$(mktemp -d "${QMSY_BENCH_DIR:-${TMPDIR:-/tmp}}/qmsy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
