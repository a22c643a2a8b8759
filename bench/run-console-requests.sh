#!/usr/bin/env bash
# Times console requests run the way a web server starts them, each beside two floors in the
# same hyperfine run: an empty C program, and a trivial program linked as the console is:
#   - an administrator's menu request ("am") with a session, in QMSY_BENCH_ROUNDS rounds
#     (default 5) of QMSY_BENCH_RUNS runs (default 200) of each program;
#   - a user's login through the groupware stand-in started locally;
#   - a user's calendar settings page ("cs") with a session, beside the floor and one
#     user-information exchange with the groupware stand-in alone (the page makes one), and
#     the page's ratio to their sum.
# Prints hyperfine's tables and the ratios of the medians to both floors (for the menu, the
# median of the rounds' ratios).
set -euo pipefail
source "$(dirname "$0")/hyperfine-start.sh"
lay_out_console "$work/tree" "$top/scripts/console-seed.json"
empty="$root/empty_program"
cp "$build/bench/empty_program" "$empty"

# One login as the administrator registers the users and gives the session of the menu.
cookie=$(console_login admin admin-pass)

ratio() {
  python3 - "$@" <<'PY'
import json, statistics, sys
# One file per round: each round times the three programs one after the other, so that a
# change of the machine's load between rounds touches all three of a round alike.
rounds = []
for path in sys.argv[1:]:
    results = {r["command"]: r for r in json.load(open(path))["results"]}
    empty, floor = results.pop("empty"), results.pop("floor")
    (name, page), = results.items()
    rounds.append((name, page, empty, floor))
name = rounds[0][0]
def middle(key, which):
    return statistics.median(r[which][key] * 1000 for r in rounds)
ratios = [r[1]["median"] / r[2]["median"] for r in rounds]
floors = [r[1]["median"] / r[3]["median"] for r in rounds]
print("%s: median %.2f ms (mean %.2f); empty program %.2f ms; linked floor %.2f ms; "
      "ratio to the empty program %.2f, to the floor %.2f (medians of %d rounds; "
      "rounds' ratios %s)"
      % (name, middle("median", 1), middle("mean", 1), middle("median", 2), middle("median", 3),
         statistics.median(ratios), statistics.median(floors), len(rounds),
         " ".join("%.2f" % r for r in ratios)))
PY
}

echo "== menu request with a session"
menus=()
for round in $(seq "${QMSY_BENCH_ROUNDS:-5}"); do
  env -i "PATH=$PATH" REQUEST_METHOD=GET QUERY_STRING=page=am "HTTP_COOKIE=sync_session=$cookie" \
    hyperfine -N --warmup 20 --runs "${QMSY_BENCH_RUNS:-200}" --export-json "$work/menu-$round.json" \
    -n empty "$empty" -n floor "$floor" -n menu "$console"
  menus+=("$work/menu-$round.json")
done
menu=$(ratio "${menus[@]}")

echo "== login of a user (groupware stand-in started locally)"
env -i "PATH=$PATH" REQUEST_METHOD=GET "QUERY_STRING=page=login&uid=taro&pass=taro-pass" \
  hyperfine -N --warmup 3 --runs "${QMSY_BENCH_LOGIN_RUNS:-40}" --export-json "$work/login.json" \
  -n empty "$empty" -n floor "$floor" -n login "$console"
login=$(ratio "$work/login.json")

echo "== calendar settings page of a user with a session"
taro=$(console_login taro taro-pass)
# The stored groupware session of that login, which the page's exchange uses.
read -r rss stoken hv < <(/usr/bin/python3 - "$top/standin/sync" "$root" "$taro" <<'PY'
import sqlite3, sys
sys.path.insert(0, sys.argv[1])
import sync_standin
program = sync_standin.SyncProgram(sys.argv[2])
users_id = program.session_users_id(sys.argv[3])
row = sqlite3.connect(program.user_file(users_id, "halverns_user")).execute(
    "SELECT rss_id, stoken, hv_user_id FROM halverns_user").fetchone()
print(*row)
PY
)
exchange="$build/bench/user_info_exchange"
"$exchange" "$root" "$rss" "$stoken" "$hv" >/dev/null || { echo "the exchange failed" >&2; exit 1; }
env -i "PATH=$PATH" REQUEST_METHOD=GET QUERY_STRING=page=cs "HTTP_COOKIE=sync_session=$taro" \
  HTTP_HOST=127.0.0.1:8080 SCRIPT_NAME=/cgi-bin/hvtm/zezoda.did \
  hyperfine -N --warmup 3 --runs "${QMSY_BENCH_PAGE_RUNS:-60}" --export-json "$work/cs.json" \
  -n floor "$floor" -n cs "$console" -n exchange "$exchange $root $rss $stoken $hv"
cs=$(python3 - "$work/cs.json" <<'PY'
import json, sys
floor, page, exchange = json.load(open(sys.argv[1]))["results"]
print("cs: mean %.2f ms, floor %.2f ms, exchange %.2f ms, ratio to floor + exchange %.2f" % (
    page["mean"] * 1000, floor["mean"] * 1000, exchange["mean"] * 1000,
    page["mean"] / (floor["mean"] + exchange["mean"])))
PY
)

echo
echo "$menu"
echo "$login"
echo "$cs"
