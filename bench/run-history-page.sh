#!/usr/bin/env bash
# Times a user's history page ("uhl", first page) run the way a web server starts the
# console, beside the floor (a trivial program linked against the same libraries) in the
# same hyperfine run, over this month's and last month's log files holding N rows of the
# user each, all inside the seven-day window (as early in a month), for N = 1,000, 100,000
# and 400,000 (QMSY_BENCH_SIZES to change them). The files are written as the
# synchronisation program writes them, without the history index; the first request makes
# it (timed apart). Prints hyperfine's tables and, per size, the page's ratio to the floor.
set -euo pipefail
source "$(dirname "$0")/hyperfine-start.sh"
summary=()
for rows in ${QMSY_BENCH_SIZES:-1000 100000 400000}; do
  lay_out_console "$work/tree-$rows" "$top/scripts/console-seed.json"
  env -i REQUEST_METHOD=GET "QUERY_STRING=page=login&uid=admin&pass=admin-pass" "$console" >/dev/null
  taro=$(console_login taro taro-pass)

  /usr/bin/python3 - "$top/standin/sync" "$root" "$taro" "$rows" <<'PY'
import datetime, os, sqlite3, sys
sys.path.insert(0, sys.argv[1])
import sync_standin
root, cookie, rows = sys.argv[2], sys.argv[3], int(sys.argv[4])
program = sync_standin.SyncProgram(root)
users_id = program.session_users_id(cookie)
now = datetime.datetime.now().replace(microsecond=0)
newest = now.strftime(sync_standin.DATETIME_FORMAT)
for month, name in ((now, "this month"), (sync_standin.previous_month(now), "last month")):
    path = program.log_db(users_id, month.strftime(sync_standin.MONTH_FORMAT))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    with sqlite3.connect(path) as db:
        db.execute(sync_standin.LOG_TABLE)
        # One row a second going back from now: 400,000 rows span 4.6 days.
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
            "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,"
            "update_datetime,process) SELECT 10, ?, 30 + i%3*10, 30 + i%4*10, '11000012', "
            "? || ': schedule changed ' || i, t, t, 'qmsy-sync' FROM "
            "(SELECT i, datetime(?, '-' || i || ' seconds') AS t FROM n)",
            (rows, users_id, name, newest))
PY

  echo "== history page over 2 x $rows rows"
  start=$(date +%s%N)
  env -i REQUEST_METHOD=GET QUERY_STRING=page=uhl "HTTP_COOKIE=sync_session=$taro" "$console" \
    >"$work/first.html"
  first=$(( ($(date +%s%N) - start) / 1000000 ))
  grep -q 'class="detail"' "$work/first.html" || { echo "the history page shows no rows" >&2; exit 1; }
  env -i "PATH=$PATH" REQUEST_METHOD=GET QUERY_STRING=page=uhl "HTTP_COOKIE=sync_session=$taro" \
    hyperfine -N --warmup 5 --runs "${QMSY_BENCH_RUNS:-100}" --export-json "$work/uhl-$rows.json" \
    -n floor "$floor" -n "uhl over 2 x $rows" "$console"
  summary+=("$(python3 - "$work/uhl-$rows.json" "$first" <<'PY'
import json, sys
floor, page = json.load(open(sys.argv[1]))["results"]
print("%s: mean %.2f ms, floor %.2f ms, ratio %.2f (first request, making the index: %s ms)" % (
    page["command"], page["mean"] * 1000, floor["mean"] * 1000, page["mean"] / floor["mean"],
    sys.argv[2]))
PY
)")
done

echo
printf '%s\n' "${summary[@]}"
