#!/usr/bin/env bash
# Times the administrator's user list ("aul", a GET answered in HTML: the user count, the first
# 50 of 1,000 users and the group tree from the groupware, the registration check of each
# user, the page) run the way a web server starts it, in one hyperfine run beside
#   - the floor (a trivial program linked against the same libraries), and
#   - the page's groupware exchanges alone (bench/UserListExchanges.cpp), through the same
#     client, with the groupware stand-in started locally as for the page.
# Prints hyperfine's table and the ratios.
set -euo pipefail
source "$(dirname "$0")/hyperfine-start.sh"

# 1,000 users: the administrator and 999 others in ten groups of two levels.
python3 - "$work/seed.json" <<'PY'
import json, sys
groups = [{"key": "g%d" % n, "name": "部門%d" % n,
           "children": [{"key": "g%d-%d" % (n, m), "name": "課%d-%d" % (n, m)} for m in (1, 2)]}
          for n in range(1, 11)]
bulk = [{"count": 100 if n < 10 else 99, "prefix": "u%d-" % n, "password": "pw",
         "namePrefix": "利用者%d-" % n, "groups": ["g%d-%d" % (n, 1 + n % 2)]} for n in range(1, 11)]
seed = {"groups": groups,
        "users": [{"login": "admin", "password": "admin-pass", "name": "管理 花子", "admin": True}],
        "bulkUsers": bulk}
json.dump(seed, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
PY
lay_out_console "$work/tree" "$work/seed.json"
exchanges="$root/user_list_exchanges"
cp "$build/bench/user_list_exchanges" "$exchanges"

# The administrator's login registers the 1,000 users and gives the session.
cookie=$(console_login admin admin-pass)
env -i REQUEST_METHOD=GET QUERY_STRING=page=aul "HTTP_COOKIE=sync_session=$cookie" "$console" \
  | grep -q 'id="user-count">1000<' || { echo "the user list does not show 1000 users" >&2; exit 1; }

echo "== user list, 1,000 users (groupware stand-in started locally)"
env -i "PATH=$PATH" REQUEST_METHOD=GET QUERY_STRING=page=aul "HTTP_COOKIE=sync_session=$cookie" \
  hyperfine -N --warmup 3 --runs "${QMSY_BENCH_RUNS:-30}" --export-json "$work/aul.json" \
  -n floor "$floor" -n exchanges "$exchanges" -n page "$console"
python3 - "$work/aul.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor, exchanges, page = (results[name]["mean"] * 1000 for name in ("floor", "exchanges", "page"))
print("page: mean %.1f ms; floor %.1f ms (ratio %.2f); exchanges alone %.1f ms (ratio %.2f);"
      " the page's own work %.1f ms" % (page, floor, page / floor, exchanges, page / exchanges,
                                        page - exchanges))
PY
