#!/usr/bin/env bash
# Counts the instructions of an administrator's menu request ("am" with a session), run as a
# web server starts it, under callgrind beside the two floors of run-console-requests.sh: an
# empty C program and the program linked as the console is that prints one header block.
# Instruction counts hardly depend on the machine's load, so a few runs of each
# (QMSY_BENCH_RUNS, default 3) give the figure; the median is printed with the spread.
#
#   bash bench/run-menu-instructions.sh [DIR]
#
# With DIR, a directory holding another build's zezoda.did (another commit's, say), that
# program answers the same request in the same install tree, beside this one.
set -euo pipefail
bench_targets=(zezoda.did cgi_floor empty_program)
source "$(dirname "$0")/console-start.sh"
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
lay_out_console "$work/tree" "$top/scripts/console-seed.json"
cp "$build/bench/empty_program" "$root/empty_program"
cookie=$(console_login admin admin-pass)

names=(empty floor menu)
programs=("$root/empty_program" "$floor" "$console")
if [ $# -gt 0 ]; then
  # Beside this build's program, in its install root (the root is the program's directory).
  cp "$1/zezoda.did" "$root/zezoda-other.did"
  names+=(other)
  programs+=("$root/zezoda-other.did")
fi

# The instructions of one run of $1, which must answer (the menu: its link to the user list).
count() {
  local out="$work/out" err="$work/err"
  env -i REQUEST_METHOD=GET QUERY_STRING=page=am "HTTP_COOKIE=sync_session=$cookie" \
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" >"$out" 2>"$err"
  if [ "$2" != empty ] && [ "$2" != floor ] && ! grep -q 'page=aul' "$out"; then
    echo "$2 did not answer the menu:" >&2
    head -c 2000 "$out" >&2
    exit 1
  fi
  sed -n 's/.*Collected : //p' "$err"
}

results="$work/results"
: >"$results"
for n in "${!names[@]}"; do
  for _ in $(seq "${QMSY_BENCH_RUNS:-3}"); do
    echo "${names[$n]} $(count "${programs[$n]}" "${names[$n]}")" >>"$results"
  done
done

python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, count = line.split()
    runs.setdefault(name, []).append(int(count))
median = {name: statistics.median(counts) for name, counts in runs.items()}
labels = {"empty": "empty program", "floor": "linked floor", "menu": "menu (this build)",
          "other": "menu (the other build)"}
print("| program | instructions (median) | runs | ratio to the empty program | ratio to the floor |")
print("|---|---|---|---|---|")
for name, counts in runs.items():
    print("| %s | %s | %s | %.2f | %.2f |" % (
        labels[name], format(int(median[name]), ","),
        ", ".join(format(c, ",") for c in counts),
        median[name] / median["empty"], median[name] / median["floor"]))
PY
