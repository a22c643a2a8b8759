#!/usr/bin/env bash
# Times console requests run the way a web server starts them, each beside two floors in the
# same hyperfine run: an empty C program, and a trivial program linked against the same
# libraries as the console:
#   - an administrator's menu request ("am") with a session;
#   - a user's login through the groupware stand-in started locally.
# Prints hyperfine's tables and the ratios to both floors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$top/scripts/build-release.sh")
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qmsy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
info=$(python3 "$top/scripts/console_server.py" layout --work "$work/tree" \
  --binary "$build/console/zezoda.did" --pages "$build/page" \
  --seed "$top/scripts/console-seed.json" --access local --log-level ERROR)
root=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["root"])' <<<"$info")
console="$root/zezoda.did"
floor="$root/cgi_floor"
cp "$build/bench/cgi_floor" "$floor"
empty="$root/empty_program"
cp "$build/bench/empty_program" "$empty"

# One login as the administrator registers the users and gives the session of the menu.
cookie=$(env -i REQUEST_METHOD=GET "QUERY_STRING=page=login&uid=admin&pass=admin-pass" \
  "$console" | sed -n 's/^Set-Cookie: sync_session=\([^;]*\).*/\1/p')
[ -n "$cookie" ] || { echo "the administrator's login failed" >&2; exit 1; }

ratio() {
  python3 - "$1" <<'PY'
import json, sys
results = {r["command"]: r["mean"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
empty, floor = results.pop("empty"), results.pop("floor")
(name, mean), = results.items()
print("%s: mean %.2f ms; empty program %.2f ms (ratio %.2f); linked floor %.2f ms (ratio %.2f)"
      % (name, mean, empty, mean / empty, floor, mean / floor))
PY
}

echo "== menu request with a session"
env -i "PATH=$PATH" REQUEST_METHOD=GET QUERY_STRING=page=am "HTTP_COOKIE=sync_session=$cookie" \
  hyperfine -N --warmup 20 --runs "${QMSY_BENCH_RUNS:-300}" --export-json "$work/menu.json" \
  -n empty "$empty" -n floor "$floor" -n menu "$console"
menu=$(ratio "$work/menu.json")

echo "== login of a user (groupware stand-in started locally)"
env -i "PATH=$PATH" REQUEST_METHOD=GET "QUERY_STRING=page=login&uid=taro&pass=taro-pass" \
  hyperfine -N --warmup 3 --runs "${QMSY_BENCH_LOGIN_RUNS:-40}" --export-json "$work/login.json" \
  -n empty "$empty" -n floor "$floor" -n login "$console"
login=$(ratio "$work/login.json")

echo
echo "$menu"
echo "$login"
