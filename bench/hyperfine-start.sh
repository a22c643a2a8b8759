# Sourced first by the benchmarks timed with hyperfine. Sets top (the repository), build (the
# Release build, made when missing or out of date) and work (a directory removed at exit, made
# under QMSY_BENCH_DIR, else TMPDIR, else /tmp); stops when hyperfine is missing. Defines
# lay_out_console.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
work=$(mktemp -d "${QMSY_BENCH_DIR:-${TMPDIR:-/tmp}}/qmsy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Lays the console out under $1 with the groupware stand-in started locally and seeded from $2,
# logging errors only, and copies the floor program beside it. Sets root (the install root),
# console and floor.
lay_out_console() {
  local info
  info=$(python3 "$top/scripts/console_server.py" layout --work "$1" \
    --binary "$build/console/zezoda.did" --pages "$build/page" \
    --seed "$2" --access local --log-level ERROR)
  root=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["root"])' <<<"$info")
  console="$root/zezoda.did"
  floor="$root/cgi_floor"
  cp "$build/bench/cgi_floor" "$floor"
}
