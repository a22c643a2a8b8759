#!/usr/bin/python3
"""Writes a calendar of 10,000 events (a tenth recurring, half of them in a named zone), times
the model's bench binary reading it, writing it and listing the instances of one year, and
python3-icalendar with recurring-ical-events doing the same in the same run, and prints both
with their ratios."""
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
    with tempfile.NamedTemporaryFile("wb", suffix=".ics") as out:
        out.write(data)
        out.flush()
        fields = subprocess.run([binary, out.name, RANGE[0], RANGE[1]], capture_output=True,
                                text=True, check=True).stdout.split()
    ours = [float(fields[1]), float(fields[3]), float(fields[5])]
    theirs = time_python(data)
    print("10,000 events (1,000 recurring), %d bytes; instances of 2024" % len(data))
    for label, mine, other in zip(["read", "write", "instances"], ours, theirs):
        print("  %-9s model %9.1f ms   python3-icalendar %9.1f ms   ratio %.1f"
              % (label, mine, other, other / mine))
    print("  instances: model %s, recurring-ical-events %d" % (fields[7], theirs[3]))
    if int(fields[7]) != theirs[3]:
        print("  the two expansions differ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
