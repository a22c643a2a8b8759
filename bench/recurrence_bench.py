#!/usr/bin/python3
"""Writes 1,000 typical recurrence rules, times the model's bench binary on them and
dateutil's rrule on the same rules in the same run, and prints both with their ratio."""
import datetime
import random
import subprocess
import sys
import tempfile
import time

from dateutil import rrule as du_rrule

RUNS = 15
WEEKDAYS = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"]


def typical_rules(count, seed=26):
    """DTSTART, RRULE and a one-year range starting at DTSTART, as a calendar holds them."""
    rng = random.Random(seed)
    shapes = [
        lambda: "FREQ=DAILY",
        lambda: "FREQ=DAILY;INTERVAL=%d" % rng.randint(2, 3),
        lambda: "FREQ=WEEKLY",
        lambda: "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
        lambda: "FREQ=WEEKLY;INTERVAL=2;BYDAY=" + ",".join(sorted(rng.sample(WEEKDAYS, 2))),
        lambda: "FREQ=MONTHLY",
        lambda: "FREQ=MONTHLY;BYMONTHDAY=%d" % rng.choice([1, 15, -1]),
        lambda: "FREQ=MONTHLY;BYDAY=%d%s" % (rng.choice([1, 2, 3, -1]), rng.choice(WEEKDAYS)),
        lambda: "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
        lambda: "FREQ=YEARLY",
        lambda: "FREQ=YEARLY;BYMONTH=%d;BYDAY=-1SU" % rng.randint(1, 12),
    ]
    cases = []
    for _ in range(count):
        start = datetime.datetime(2024, rng.randint(1, 12), rng.randint(1, 28),
                                  rng.randint(8, 18), rng.choice([0, 30]))
        rule = rng.choice(shapes)()
        # The start is the rule's own first instance, as a calendar writes it.
        start = du_rrule.rrulestr(rule, dtstart=start).after(start, inc=True)
        end = rng.random()
        if end < 0.3:
            rule += ";COUNT=%d" % rng.randint(5, 60)
        elif end < 0.6:
            until = start + datetime.timedelta(days=rng.randint(30, 500))
            rule += ";UNTIL=" + until.strftime("%Y%m%dT%H%M%S")
        cases.append((start, rule, start, start + datetime.timedelta(days=365)))
    return cases


def time_dateutil(cases):
    times = []
    for _ in range(RUNS):
        began = time.perf_counter()
        instances = 0
        for start, rule, low, high in cases:
            expanded = du_rrule.rrulestr(rule, dtstart=start).between(low, high, inc=True)
            instances += sum(1 for t in expanded if t < high)
        times.append((time.perf_counter() - began) * 1000.0)
    times.sort()
    return times[len(times) // 2], instances


def main():
    binary = sys.argv[1]
    cases = typical_rules(1000)
    with tempfile.NamedTemporaryFile("w", suffix=".tsv") as rules:
        for start, rule, low, high in cases:
            rules.write("\t".join([start.strftime("%Y%m%dT%H%M%S"), rule,
                                   low.strftime("%Y%m%dT%H%M%S"),
                                   high.strftime("%Y%m%dT%H%M%S")]) + "\n")
        rules.flush()
        ours = subprocess.run([binary, rules.name], capture_output=True, text=True,
                              check=True).stdout.split("\n")
    fields = ours[0].split()
    model_ms, model_instances = float(fields[5]), int(fields[3])
    dateutil_ms, dateutil_instances = time_dateutil(cases)
    print("1,000 rules over one year (median of %d runs)" % RUNS)
    print("  model:    %8.2f ms, %d instances" % (model_ms, model_instances))
    print("  dateutil: %8.2f ms, %d instances" % (dateutil_ms, dateutil_instances))
    if model_instances != dateutil_instances:
        print("  the two expansions differ")
        return 1
    print("  ratio dateutil / model: %.1f" % (dateutil_ms / model_ms))
    fields = ours[1].split()
    print("FREQ=SECONDLY over one day: %s ms, %s instances (limit %d)"
          % (fields[4], fields[2], 100000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
