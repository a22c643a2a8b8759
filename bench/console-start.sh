# Sourced first by the console benchmarks. Sets top (the repository), build (the Release
# build, made when missing or out of date: the targets named in the array bench_targets when
# the sourcing script sets it, else every target) and work (a directory removed at exit, made
# under QMSY_BENCH_DIR, else TMPDIR, else /tmp). Defines lay_out_console and console_login.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh" ${bench_targets[@]+"${bench_targets[@]}"})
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

# Logs the user $1 in with the password $2 through $console and prints the session cookie's
# value; exits when the login gives no session.
console_login() {
  local cookie
  cookie=$(env -i REQUEST_METHOD=GET "QUERY_STRING=page=login&uid=$1&pass=$2" \
    "$console" | sed -n 's/^Set-Cookie: sync_session=\([^;]*\).*/\1/p')
  [ -n "$cookie" ] || { echo "$1's login failed" >&2; exit 1; }
  echo "$cookie"
}
