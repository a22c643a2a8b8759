#!/usr/bin/python3
"""Writes a calendar of 10,000 events (a tenth recurring, half of them in a named zone), times
the model's bench binary reading it, writing it and listing the instances of one year (the
median of several runs and the first, cold run of the process), and python3-icalendar with
recurring-ical-events doing the same in the same run, and prints both with their ratios.

Then reads and queries for a year, each in a fresh process, hostile calendars of about a
megabyte (rules with a second's step, zones with daily rules, a zone whose rules begin in the
year 993 and never give an onset, rules whose BYxxx parts multiply to millions of candidates,
overrides and exclusions in their thousands, RDATE values in an event and in a zone), and two
larger ones,
and prints the time, the peak memory and whether the budget cut the answer, against the goal of
2 seconds and 256 MB each."""
import os
import random
import subprocess
import sys
import tempfile
import time

import icalendar
import recurring_ical_events

RUNS = 3
EVENTS = 10000
RANGE = ("20240101T000000", "20250101T000000")
ZONE = """BEGIN:VTIMEZONE\r
TZID:America/New_York\r
BEGIN:DAYLIGHT\r
DTSTART:20070311T020000\r
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r
TZOFFSETFROM:-0500\r
TZOFFSETTO:-0400\r
TZNAME:EDT\r
END:DAYLIGHT\r
BEGIN:STANDARD\r
DTSTART:20071104T020000\r
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r
TZOFFSETFROM:-0400\r
TZOFFSETTO:-0500\r
TZNAME:EST\r
END:STANDARD\r
END:VTIMEZONE\r
"""
RULES = ["FREQ=DAILY;COUNT=30", "FREQ=WEEKLY", "FREQ=WEEKLY;INTERVAL=2;COUNT=40",
         "FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=YEARLY"]


def calendar_text(seed=29):
    rng = random.Random(seed)
    lines = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n", ZONE]
    for number in range(EVENTS):
        start = "2024%02d%02dT%02d%02d00" % (rng.randint(1, 12), rng.randint(1, 28),
                                              rng.randint(8, 17), rng.choice([0, 30]))
        end = start[:9] + "%02d" % (int(start[9:11]) + 1) + start[11:]
        zone = ";TZID=America/New_York" if number % 2 else ""
        lines.append("BEGIN:VEVENT\r\nUID:bench-%d@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                     "DTSTART%s:%s\r\nDTEND%s:%s\r\nSUMMARY:Event number %d\r\n"
                     % (number, zone, start, zone, end, number))
        if number % 10 == 0:
            lines.append("RRULE:%s\r\n" % rng.choice(RULES))
        lines.append("END:VEVENT\r\n")
    lines.append("END:VCALENDAR\r\n")
    return "".join(lines).encode()


HOSTILE_BYTES = 1 << 20
GOAL_MS = 2000.0
GOAL_KB = 256 * 1024
OTHER_ZONE = ZONE.replace("TZID:America/New_York", "TZID:Other/Zone")


def repeated(unit, head=""):
    """A calendar of `head` and then unit(n) for n = 0, 1, ... up to HOSTILE_BYTES."""
    parts = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n", head]
    size = sum(len(p) for p in parts)
    number = 0
    while size < HOSTILE_BYTES:
        parts.append(unit(number))
        size += len(parts[-1])
        number += 1
    parts.append("END:VCALENDAR\r\n")
    return "".join(parts).encode()


def event(number, rule, zone=""):
    tzid = ";TZID=" + zone if zone else ""
    return ("BEGIN:VEVENT\r\nUID:h-%d\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART%s:20240101T000000\r\nDTEND%s:20240101T000100\r\nRRULE:%s\r\n"
            "END:VEVENT\r\n" % (number, tzid, tzid, rule))


def daily_zone(number):
    return ("BEGIN:VTIMEZONE\r\nTZID:Daily/%d\r\n"
            "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nRRULE:FREQ=DAILY;BYHOUR=0\r\n"
            "TZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
            "BEGIN:DAYLIGHT\r\nDTSTART:19700101T120000\r\nRRULE:FREQ=DAILY;BYHOUR=12\r\n"
            "TZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
            % number) + event(number, "FREQ=DAILY", "Daily/%d" % number)


# A zone whose standard time begins in 993 with a rule that never gives an onset, and whose
# daylight time follows a yearly rule from then on; events in it over 1,500 years, each
# ending in another zone, so that reading and the query ask offsets all over that span.
ANCIENT_ZONE = ("BEGIN:VTIMEZONE\r\nTZID:Ancient\r\n"
                "BEGIN:STANDARD\r\nDTSTART:09930101T000000\r\n"
                "RRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30\r\nTZOFFSETTO:+0100\r\n"
                "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:09930328T020000\r\n"
                "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETTO:+0200\r\n"
                "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n" + OTHER_ZONE)


def ancient_event(number):
    year = 993 + number % 1500
    return ("BEGIN:VEVENT\r\nUID:a-%d\r\nDTSTART;TZID=Ancient:%04d0601T120000\r\n"
            "DTEND;TZID=Other/Zone:%04d0601T130000\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
            % (number, year, year))


def override(number):
    second = "20240101T%02d%02d%02d" % (number // 3600 % 24, number // 60 % 60, number % 60)
    return ("BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID%s:%s\r\nDTSTART:%s\r\nSUMMARY:o\r\n"
            "END:VEVENT\r\n" % (";RANGE=THISANDFUTURE" if number % 2 else "", second, second))


def excluded_seconds():
    """One FREQ=SECONDLY event with a megabyte of UTC EXDATE values on its first day."""
    values = ",".join("20240101T%02d%02d%02dZ" % (s // 3600 % 24, s // 60 % 60, s % 60)
                      for s in range(0, 3 * 60000, 3))
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
            "DTSTART:20240101T000000\r\nRRULE:FREQ=SECONDLY\r\nEXDATE:%s\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n" % values).encode()


def range_override(number):
    """An override of a RANGE for a second of the first day whose start lies far from every
    date of the year: THISANDFUTURE ones start in 2030, THISANDPRIOR ones in 2000."""
    second = "%02d%02d%02d" % (number // 3600 % 24, number // 60 % 60, number % 60)
    future = number % 2 == 1
    return ("BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID;RANGE=%s:20240101T%sZ\r\n"
            "DTSTART:%s0101T%sZ\r\nSUMMARY:o\r\nEND:VEVENT\r\n"
            % ("THISANDFUTURE" if future else "THISANDPRIOR", second,
               "2030" if future else "2000", second))


def rdate_event(values):
    """One event with `values` RDATE values, seconds of 2024 from its first one on, a
    thousand to a line."""
    lines = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:r\r\n"
             "DTSTART:20240101T000000Z\r\nDURATION:PT1S\r\n"]
    for first in range(0, values, 1000):
        lines.append("RDATE:" + ",".join(
            "2024%02d%02dT%02d%02d%02dZ" % second_of_2024(s)
            for s in range(first, min(values, first + 1000))) + "\r\n")
    lines.append("END:VEVENT\r\nEND:VCALENDAR\r\n")
    return "".join(lines).encode()


def second_of_2024(second):
    moment = time.gmtime(1704067200 + second * 31)
    return moment.tm_mon, moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec


def rdate_zone(onsets):
    """A zone whose two elements each take `onsets` RDATE onsets (a thousand to a line, at
    most one a day), and an event in it every day of the year."""
    def dates(hour):
        values = ["%04d%02d%02dT%02d0000" % (day.tm_year, day.tm_mon, day.tm_mday, hour)
                  for day in (time.gmtime(-2208988800 + n * 86400 * 2) for n in range(onsets))]
        return "".join("RDATE:" + ",".join(values[i:i + 1000]) + "\r\n"
                       for i in range(0, len(values), 1000))
    zone = ("BEGIN:VTIMEZONE\r\nTZID:Dated\r\nBEGIN:STANDARD\r\nDTSTART:19000101T000000\r\n"
            "TZOFFSETTO:+0100\r\n" + dates(0) + "END:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
            "DTSTART:19000102T000000\r\nTZOFFSETTO:+0200\r\n" + dates(12) +
            "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n")
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + zone + event(0, "FREQ=DAILY", "Dated") +
            "END:VCALENDAR\r\n").encode()


def every(count, start=0):
    return ",".join(str(v) for v in range(start, start + count))


HOSTILE = [
    ("FREQ=SECONDLY events", lambda: repeated(lambda n: event(n, "FREQ=SECONDLY"))),
    ("FREQ=SECONDLY;INTERVAL=2;BYSECOND=59 (never)",
     lambda: repeated(lambda n: event(n, "FREQ=SECONDLY;INTERVAL=2;BYSECOND=59"))),
    ("zones with two daily rules", lambda: repeated(daily_zone)),
    ("a zone from 993 with a rule that never gives an onset",
     lambda: repeated(ancient_event, ANCIENT_ZONE)),
    ("yearly rules of 31 million candidates",
     lambda: repeated(lambda n: event(n, "FREQ=YEARLY;BYMONTH=%s;BYMONTHDAY=%s;BYHOUR=%s;"
                                         "BYMINUTE=%s;BYSECOND=%s" % (every(12, 1), every(31, 1),
                                                                      every(24), every(60),
                                                                      every(60))))),
    ("a FREQ=SECONDLY event with 9,500 overrides",
     lambda: repeated(override, event(0, "FREQ=SECONDLY").replace("h-0", "m"))),
    ("a FREQ=SECONDLY event with 60,000 EXDATE values", excluded_seconds),
    ("a FREQ=SECONDLY event with 9,000 RANGE overrides far from their dates",
     lambda: repeated(range_override, event(0, "FREQ=SECONDLY").replace("h-0", "m"))),
    ("an event with 60,000 RDATE values", lambda: rdate_event(60000)),
    ("a zone with 32,000 RDATE onsets per element (refused), an event in it",
     lambda: rdate_zone(32000)),
    ("a FREQ=SECONDLY event that lasts 399 years",
     lambda: ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:long\r\n"
              "DTSTART:20240101T000000Z\r\nDTEND:24231231T000000Z\r\nRRULE:FREQ=SECONDLY\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n").encode()),
]

# The inputs the issue measured, larger than a megabyte: timed and printed, not held to the
# goal.
LARGER = [
    ("an event with 950,000 RDATE values", lambda: rdate_event(950000)),
    ("a zone with 100,000 RDATE onsets per element (refused), an event in it",
     lambda: rdate_zone(100000)),
]


def run_model(binary, data, runs):
    with tempfile.NamedTemporaryFile("wb", suffix=".ics") as out:
        out.write(data)
        out.flush()
        fields = subprocess.run([binary, out.name, RANGE[0], RANGE[1], str(runs)],
                                capture_output=True, text=True, check=True).stdout.split()
    return dict(zip(fields[0::2], fields[1::2]))


def hostile(binary):
    print("Hostile calendars, each read and queried for %s to %s in a fresh process "
          "(goal for those of a megabyte: %.0f ms, %d MB):"
          % (RANGE[0][:8], RANGE[1][:8], GOAL_MS, GOAL_KB // 1024))
    met = True
    for label, make in HOSTILE + LARGER:
        data = make()
        result = run_model(binary, data, 1)
        spent = float(result["cold_read_ms"]) + float(result["cold_instances_ms"])
        memory = int(result["max_rss_kb"])
        within = spent <= GOAL_MS and memory <= GOAL_KB
        held = len(data) <= 2 * HOSTILE_BYTES
        met = met and (within or not held)
        print("  %-52s %8d bytes  read+query %8.1f ms  peak %6.1f MB  instances %7s  "
              "cut: read %s query %s  %s"
              % (label, len(data), spent, memory / 1024.0, result["instances"],
                 "yes" if result["read_cut"] == "1" else "no",
                 "yes" if result["query_cut"] == "1" else "no",
                 "within the goal" if within else
                 ("OVER THE GOAL" if held else "over the goal's figures")))
    return met


def median(times):
    return sorted(times)[len(times) // 2]


def time_python(data):
    reads, writes, queries = [], [], []
    count = 0
    low, high = (time.strptime(t, "%Y%m%dT%H%M%S")[:6] for t in RANGE)
    for _ in range(RUNS):
        began = time.perf_counter()
        calendar = icalendar.Calendar.from_ical(data)
        reads.append((time.perf_counter() - began) * 1000.0)
        began = time.perf_counter()
        calendar.to_ical()
        writes.append((time.perf_counter() - began) * 1000.0)
        began = time.perf_counter()
        count = len(recurring_ical_events.of(calendar).between(low, high))
        queries.append((time.perf_counter() - began) * 1000.0)
    return median(reads), median(writes), median(queries), count


def main():
    binary = sys.argv[1]
    data = calendar_text()
    result = run_model(binary, data, int(os.environ.get("QMSY_BENCH_RUNS", "7")))
    ours = [float(result[k]) for k in ("read_ms", "write_ms", "instances_ms")]
    cold = [float(result[k]) for k in ("cold_read_ms", "cold_write_ms", "cold_instances_ms")]
    theirs = time_python(data)
    print("10,000 events (1,000 recurring), %d bytes; instances of 2024" % len(data))
    for label, mine, first, other in zip(["read", "write", "instances"], ours, cold, theirs):
        print("  %-9s model %9.1f ms (first run %9.1f ms)   python3-icalendar %9.1f ms   "
              "ratio %.1f" % (label, mine, first, other, other / mine))
    print("  instances: model %s, recurring-ical-events %d; peak memory %.1f MB"
          % (result["instances"], theirs[3], int(result["max_rss_kb"]) / 1024.0))
    status = 0
    if int(result["instances"]) != theirs[3]:
        print("  the two expansions differ")
        status = 1
    if not hostile(binary):
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
