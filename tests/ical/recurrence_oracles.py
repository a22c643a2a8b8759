#!/usr/bin/python3
"""Compares the model's recurrence expansion with two independent expanders.

The cases are the RFC 5545 section 3.8.5.3 examples (data/rfc5545_examples.txt) and
seeded random rules. For each case the model's driver, dateutil's rrule and libical's
recurrence iterator (a small C driver) expand (DTSTART, RRULE) over a half-open range.
Where both oracles agree and the model differs, the case is a defect unless one of the
model's known behaviours (KNOWN_BEHAVIOURS below) gives exactly the model's answer.
Prints the agreement figures; exits 1 when a defect is found.
"""
import argparse
import datetime
import random
import subprocess
import sys
import time

from dateutil import rrule as du_rrule

WEEKDAYS = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"]

# dateutil looks for the next instance of a rule that has none up to datetime.MAXYEAR;
# every case here lies before 2100, so its search ends at 2150 instead of 9999.
datetime.MAXYEAR = 2150


def parse_time(text):
    """(datetime, date_only) of an iCalendar DATE or floating DATE-TIME text."""
    if len(text) == 8:
        return datetime.datetime.strptime(text, "%Y%m%d"), True
    return datetime.datetime.strptime(text[:15], "%Y%m%dT%H%M%S"), False


def format_time(value, date_only):
    return value.strftime("%Y%m%d") if date_only else value.strftime("%Y%m%dT%H%M%S")


class Case:
    def __init__(self, ident, origin, dtstart, rule, range_start, range_end):
        self.ident = ident
        self.origin = origin
        self.dtstart = dtstart
        self.rule = rule
        self.range_start = range_start
        self.range_end = range_end

    def parts(self):
        return dict(p.split("=", 1) for p in self.rule.split(";"))

    def line(self):
        return "\t".join([self.ident, self.dtstart, self.rule, self.range_start, self.range_end])

    def describe(self):
        return "%s (%s): DTSTART %s RRULE %s range [%s, %s)" % (
            self.ident, self.origin, self.dtstart, self.rule, self.range_start, self.range_end)


def dateutil_rule(dtstart_text, rule_text):
    start, _ = parse_time(dtstart_text)
    return du_rrule.rrulestr(rule_text, dtstart=start)


def dateutil_expand(case, rule_text=None):
    """dateutil's instances of the case (or of another rule text) in the range."""
    _, date_only = parse_time(case.dtstart)
    rule = dateutil_rule(case.dtstart, rule_text or case.rule)
    low, _ = parse_time(case.range_start)
    high, _ = parse_time(case.range_end)
    return [format_time(t, date_only) for t in rule.between(low, high, inc=True) if t < high]


def run_batch(program, cases):
    """{case id: (instances, flags)} from one of the batch drivers."""
    proc = subprocess.run([program, "--batch"], input="".join(c.line() + "\n" for c in cases),
                          capture_output=True, text=True, timeout=600, check=True)
    answers = {}
    current = None
    for line in proc.stdout.splitlines():
        if line.startswith("#"):
            current = line[1:]
            answers[current] = ([], set())
        elif line.startswith("!"):
            answers[current][1].add(line[1:])
        elif line:
            answers[current][0].append(line)
    return answers


# Behaviours of the model that differ from the oracles on purpose. Each gives, for a
# case it applies to, the answer the model is expected to give instead (None: the case
# is not compared).
def start_always_first(case):
    """The start is the first instance and counts for COUNT even when the rule would not
    give it (RFC 5545 leaves such a start undefined; dateutil leaves it out)."""
    start, date_only = parse_time(case.dtstart)
    first = dateutil_rule(case.dtstart, case.rule).after(start, inc=True)
    if first == start:
        return None
    parts = case.parts()
    rest = []
    if "COUNT" not in parts or int(parts["COUNT"]) > 1:
        text = case.rule
        if "COUNT" in parts:
            text = ";".join("COUNT=%d" % (int(parts["COUNT"]) - 1) if p.startswith("COUNT=") else p
                            for p in case.rule.split(";"))
        rest = dateutil_expand(case, text)
    low, _ = parse_time(case.range_start)
    high, _ = parse_time(case.range_end)
    head = [case.dtstart] if low <= start < high else []
    return head + [t for t in rest if t != case.dtstart]


def iso_week(day, wkst):
    """(week year, week number, weeks in that year) of a date under ISO 8601 weeks beginning
    on WEEKDAYS[wkst]: week 1 holds 4 January, the last week 28 December."""
    def week_start(d):
        return d - datetime.timedelta(days=(d.isoweekday() % 7 - wkst) % 7)
    start = week_start(day)
    year = (start + datetime.timedelta(days=3)).year
    first = week_start(datetime.date(year, 1, 4))
    last = week_start(datetime.date(year, 12, 28))
    return year, (start - first).days // 7 + 1, (last - first).days // 7 + 1


def iso_week_expand(case):
    """The case's instances with dateutil choosing the days and times of each year, and the
    weeks judged by iso_week: dateutil's own BYWEEKNO misplaces the days at a year's ends
    that belong to the neighbouring year's weeks. COUNT and the start are applied as the
    model applies them (the start first, counted)."""
    parts = case.parts()
    wkst = WEEKDAYS.index(parts.get("WKST", "MO"))
    weeks = [int(w) for w in parts["BYWEEKNO"].split(",")]
    kept = [p for p in case.rule.split(";") if not p.startswith(("BYWEEKNO=", "COUNT="))]
    if "BYYEARDAY" not in parts:
        kept.append("BYYEARDAY=" + ",".join(str(d) for d in range(1, 367)))
    start, date_only = parse_time(case.dtstart)
    low, _ = parse_time(case.range_start)
    high, _ = parse_time(case.range_end)
    count = int(parts["COUNT"]) if "COUNT" in parts else None
    answer = []
    taken = 0
    for t in [start] + [t for t in dateutil_rule(case.dtstart, ";".join(kept)) if t != start]:
        if t >= high or (count is not None and taken >= count):
            break
        _, number, total = iso_week(t.date(), wkst)
        if t != start and not any(number == (w if w > 0 else total + w + 1) for w in weeks):
            continue
        taken += 1
        if t >= low:
            answer.append(format_time(t, date_only))
    return answer


KNOWN_BEHAVIOURS = [
    ("start always first", start_always_first),
]


def weeks_case(case):
    """Whether the case has BYWEEKNO. libical's weeks differ from ISO 8601 (some years' week
    53, weeks with WKST), so it is no reference there: the RFC 5545 examples are compared with
    dateutil alone, the random cases with iso_week_expand (which dateutil's own weeks fail at
    the ends of some years)."""
    return "BYWEEKNO" in case.parts()


def random_case(rng, index):
    """A random rule whose DTSTART is its own first instance, or None."""
    freq = rng.choice(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"])
    date_only = rng.random() < 0.12
    seed = datetime.datetime(rng.randint(1995, 2035), rng.randint(1, 12), rng.randint(1, 28),
                             0 if date_only else rng.randint(0, 23),
                             0 if date_only else rng.choice([0, 15, 30, 45]))
    parts = ["FREQ=" + freq]
    interval = rng.choice([1, 1, 2, 3, 4])
    if interval > 1 or rng.random() < 0.1:
        parts.append("INTERVAL=%d" % interval)
    by = []
    # BYDAY takes no ordinals beside BYWEEKNO.
    weeks = freq == "YEARLY" and rng.random() < 0.25
    if weeks:
        numbers = rng.sample([1, 2, 3, 10, 20, 26, 40, 52, 53, -1, -2, -10], rng.randint(1, 2))
        by.append("BYWEEKNO=" + ",".join(str(w) for w in numbers))
    if rng.random() < 0.3:
        by.append("BYMONTH=" + ",".join(str(m) for m in sorted(rng.sample(range(1, 13),
                                                                          rng.randint(1, 3)))))
    if freq != "WEEKLY" and rng.random() < 0.3:
        days = rng.sample([1, 2, 5, 10, 15, 28, 29, 30, 31, -1, -2, -3, -15, -31],
                          rng.randint(1, 3))
        by.append("BYMONTHDAY=" + ",".join(str(d) for d in days))
    if rng.random() < 0.45:
        days = rng.sample(range(7), rng.randint(1, 3))
        entries = []
        for d in days:
            ordinal = ""
            if freq in ("MONTHLY", "YEARLY") and not weeks and rng.random() < 0.5:
                span = 5 if freq == "MONTHLY" or rng.random() < 0.7 else 53
                ordinal = str(rng.choice([1, -1]) * rng.randint(1, span))
            entries.append(ordinal + WEEKDAYS[d])
        by.append("BYDAY=" + ",".join(entries))
    if not date_only and rng.random() < 0.2:
        by.append("BYHOUR=" + ",".join(str(h) for h in sorted(rng.sample(range(24),
                                                                         rng.randint(1, 2)))))
    if not date_only and rng.random() < 0.15:
        by.append("BYMINUTE=" + ",".join(str(m) for m in sorted(rng.sample([0, 15, 30, 45],
                                                                           rng.randint(1, 2)))))
    # Not with WEEKLY: dateutil counts positions in the first week from DTSTART on, and
    # libical ignores BYSETPOS in weekly rules, so neither is a reference there.
    # Not with BYWEEKNO either: iso_week_expand filters dateutil's days after BYSETPOS.
    if by and freq != "WEEKLY" and not weeks and rng.random() < 0.2:
        by.append("BYSETPOS=" + ",".join(str(p) for p in rng.sample([1, 2, 3, -1, -2, -3],
                                                                    rng.randint(1, 2))))
    rng.shuffle(by)
    parts += by
    if rng.random() < 0.3:
        parts.append("WKST=" + rng.choice(WEEKDAYS))
    base = ";".join(parts)
    seed_text = format_time(seed, date_only)
    horizon = format_time(seed + datetime.timedelta(days=3660), date_only)
    try:
        start = dateutil_rule(seed_text, base + ";UNTIL=" + horizon).after(seed, inc=True)
    except (ValueError, OverflowError, IndexError):
        return None  # a rule dateutil cannot expand
    if start is None:
        return None
    end_kind = rng.random()
    if end_kind < 0.45:
        parts.insert(1, "COUNT=%d" % rng.randint(1, 30))
    elif end_kind < 0.9:
        until = start + datetime.timedelta(days=rng.randint(0, 1500),
                                           minutes=0 if date_only else rng.randint(0, 1439))
        parts.insert(1, "UNTIL=" + format_time(until, date_only))
    range_start = start if rng.random() < 0.5 else start + datetime.timedelta(
        days=rng.randint(1, 700))
    range_end = range_start + datetime.timedelta(days=rng.randint(20, 1500))
    return Case("r%d" % index, "random", format_time(start, date_only), ";".join(parts),
                format_time(range_start, date_only), format_time(range_end, date_only))


def corpus_cases(path):
    cases = []
    with open(path, encoding="ascii") as corpus:
        for line in corpus:
            if line.strip() and not line.startswith("#"):
                dtstart, rule, end = line.rstrip("\n").split("\t")
                cases.append(Case("x%d" % len(cases), "RFC 5545", dtstart, rule, dtstart, end))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", required=True)
    parser.add_argument("--libical", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--seed", type=int, default=20240526)
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--verbose", action="store_true",
                        help="also print the cases where the oracles disagree")
    args = parser.parse_args()

    began = time.monotonic()
    rng = random.Random(args.seed)
    cases = corpus_cases(args.corpus)
    corpus_size = len(cases)
    index = 0
    while len(cases) < corpus_size + args.cases:
        case = random_case(rng, index)
        index += 1
        if case is not None:
            cases.append(case)

    ours = run_batch(args.ours, cases)
    theirs = run_batch(args.libical, [c for c in cases if not weeks_case(c)])

    agree = 0
    agree_weeks = 0
    by_behaviour = {name: 0 for name, _ in KNOWN_BEHAVIOURS}
    split = {"dateutil": 0, "libical": 0, "neither": 0}
    defects = []
    for case in cases:
        mine, flags = ours[case.ident]
        if "cut" in flags:
            defects.append((case, "the instance limit cut the answer", mine, None, None))
            continue
        du = dateutil_expand(case)
        if weeks_case(case) and case.origin == "random":
            du = iso_week_expand(case)
        li = du if weeks_case(case) else theirs[case.ident][0]
        if mine == du and mine == li:
            agree += 1
            agree_weeks += 1 if weeks_case(case) else 0
            continue
        named = None
        for name, expected in KNOWN_BEHAVIOURS:
            answer = expected(case)
            if answer == "not compared" or (answer is not None and answer == mine):
                named = name
                break
        if named is not None:
            by_behaviour[named] += 1
            if args.verbose:
                print("KNOWN %s: %s" % (named, case.describe()))
        elif du != li:
            split["dateutil" if mine == du else "libical" if mine == li else "neither"] += 1
            if args.verbose:
                print("SPLIT %s\n  model:    %s\n  dateutil: %s\n  libical:  %s"
                      % (case.describe(), " ".join(mine), " ".join(du), " ".join(li)))
        else:
            defects.append((case, "both oracles differ from the model", mine, du, li))

    print("recurrence oracles: %d cases (%d RFC 5545 examples, %d seeded random, seed %d)"
          % (len(cases), corpus_size, len(cases) - corpus_size, args.seed))
    print("  agree with dateutil and libical: %d (%.1f%%), of them with BYWEEKNO (dateutil "
          "alone, with ISO 8601 weeks for the random ones): %d"
          % (agree, 100.0 * agree / len(cases), agree_weeks))
    for name, _ in KNOWN_BEHAVIOURS:
        print("  differ by the listed behaviour '%s': %d" % (name, by_behaviour[name]))
    print("  oracles disagree; the model sides with dateutil: %d, with libical: %d, neither: %d"
          % (split["dateutil"], split["libical"], split["neither"]))
    print("  defects: %d; %.1f s" % (len(defects), time.monotonic() - began))
    for case, why, mine, du, li in defects[:20]:
        print("DEFECT %s: %s" % (case.describe(), why))
        print("  model:    %s" % " ".join(mine))
        if du is not None:
            print("  dateutil: %s" % " ".join(du))
            print("  libical:  %s" % " ".join(li))
    return 1 if defects else 0


if __name__ == "__main__":
    sys.exit(main())
