#!/usr/bin/env bash
# Times the console's own part of an administrator's first login, registering N groupware
# users under a fresh install root, beside its floor (the same files and rows made with SQLite
# directly) in one hyperfine run, for N = 100, 1,000 and 5,000 (QMSY_BENCH_USERS for others).
# Prints hyperfine's tables, then per N the time per user and the ratio to the floor.
set -euo pipefail
source "$(dirname "$0")/hyperfine-start.sh"
summary=()
for users in ${QMSY_BENCH_USERS:-100 1000 5000}; do
  runs=$(( users >= 5000 ? 2 : users >= 1000 ? 3 : 10 ))
  echo "== $users users"
  hyperfine -N --runs "${QMSY_BENCH_RUNS:-$runs}" --export-json "$work/$users.json" \
    --prepare "sh -c 'rm -rf $work/root && mkdir $work/root'" \
    -n floor "$build/bench/registration_floor $work/root $users" \
    -n console "$build/bench/registration_bench $work/root $users"
  summary+=("$(python3 - "$work/$users.json" "$users" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
users = int(sys.argv[2])
floor, console = results[0]["mean"], results[1]["mean"]
print("%5d users: console %.3f ms per user, floor %.3f ms per user, ratio %.2f" % (
    users, console * 1000 / users, floor * 1000 / users, console / floor))
PY
)")
done
echo
printf '%s\n' "${summary[@]}"
