#!/usr/bin/env python3
"""Series cut before one of their instances ("remove this and later") compared with
python3-dateutil (Debian), its rules read by python3-icalendar.

Each case is a series (floating, UTC, in a named zone across a change of its offset, whole
days, with COUNT), cut by our driver before an instance, within the usual budget or one so
small that the expansion up to the instance is cut. The calendar our driver writes afterwards
is expanded by dateutil, which must give exactly the instances that it gives for the original
series before that instance: the rewritten rule must neither lose nor add any, and its UNTIL
must have the form RFC 5545 requires (dateutil refuses a floating UNTIL with a zoned start).
A series whose COUNT cannot be known within the budget must be refused and written back
unchanged. (python3-recurring-ical-events 2.0.1 is no oracle here: it lists one instance a
day of an hourly rule with an INTERVAL.)
"""
import argparse
import datetime
import os
import subprocess
import sys
import tempfile

import zoneinfo

import icalendar
from dateutil import rrule

ZONE = """BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:DAYLIGHT
DTSTART:20070311T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
TZNAME:EDT
END:DAYLIGHT
BEGIN:STANDARD
DTSTART:20071104T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
TZNAME:EST
END:STANDARD
END:VTIMEZONE
"""

# (name, DTSTART line, RRULE, the instance cut before, budget or None, refused)
CASES = [
    ('floating daily', 'DTSTART:20240101T090000', 'FREQ=DAILY', '20240315T090000', None, False),
    ('UTC hourly', 'DTSTART:20240101T000000Z', 'FREQ=HOURLY;INTERVAL=5', '20240120T010000',
     None, False),
    ('zoned daily across the change to summer time',
     'DTSTART;TZID=America/New_York:20240301T090000', 'FREQ=DAILY', '20240320T090000', None,
     False),
    ('zoned weekly with BYDAY', 'DTSTART;TZID=America/New_York:20240101T180000',
     'FREQ=WEEKLY;BYDAY=MO,TH', '20240404T180000', None, False),
    ('whole days', 'DTSTART;VALUE=DATE:20240101', 'FREQ=DAILY;INTERVAL=3', '20240131', None,
     False),
    ('COUNT within the budget', 'DTSTART;TZID=America/New_York:20240101T090000',
     'FREQ=DAILY;COUNT=40', '20240110T090000', None, False),
    ('zoned minutely cut by the budget', 'DTSTART;TZID=America/New_York:20240309T000000',
     'FREQ=MINUTELY', '20240311T000000', (1000, 100000), False),
    ('UTC minutely cut by the budget', 'DTSTART:20240101T000000Z', 'FREQ=MINUTELY;INTERVAL=7',
     '20240105T000000', (100, 100000), False),
    ('COUNT cut by the budget', 'DTSTART;TZID=America/New_York:20240101T000000',
     'FREQ=MINUTELY;COUNT=5000', '20240102T000000', (1000, 100000), True),
]

WINDOW = ('20231201', '20250101')



def calendar_text(start, rule):
    return ('BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//qmsy tests//truncation//EN\r\n' +
            ZONE.replace('\n', '\r\n') +
            'BEGIN:VEVENT\r\nUID:s\r\nDTSTAMP:20240101T000000Z\r\n%s\r\nDURATION:PT1M\r\n'
            'RRULE:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' % (start, rule))


def series(text):
    """The DTSTART (zoned ones in zoneinfo's zone of their TZID) and the RRULE text of the
    calendar's event."""
    calendar = icalendar.Calendar.from_ical(text)
    event = next(iter(calendar.walk('VEVENT')))
    start = event['DTSTART'].dt
    if not isinstance(start, datetime.datetime):
        start = datetime.datetime(start.year, start.month, start.day)
    elif start.tzinfo is not None and 'TZID' in event['DTSTART'].params:
        start = start.replace(tzinfo=None).replace(
            tzinfo=zoneinfo.ZoneInfo(event['DTSTART'].params['TZID']))
    return start, event['RRULE'].to_ical().decode()


def instants(text, before=None):
    """The starts dateutil gives up to the window's end, as UTC instants (floating times and
    dates as UTC), those before `before` only when it is given."""
    start, rule = series(text)
    high = datetime.datetime.strptime(WINDOW[1], '%Y%m%d')
    if start.tzinfo is not None:
        high = high.replace(tzinfo=datetime.timezone.utc)
    found = []
    for value in rrule.rrulestr(rule, dtstart=start):
        if value >= high:
            break
        if value.tzinfo is None:
            value = value.replace(tzinfo=datetime.timezone.utc)
        found.append(value.astimezone(datetime.timezone.utc))
    if before is not None:
        found = [v for v in found if v < before]
    return found


def moment_of(text, value):
    """The instance cut before, as a UTC instant, read in the zone of the start."""
    start, _ = series(text)
    if 'T' not in value:
        return datetime.datetime.strptime(value, '%Y%m%d').replace(tzinfo=datetime.timezone.utc)
    moment = datetime.datetime.strptime(value, '%Y%m%dT%H%M%S')
    if start.tzinfo is None:
        return moment.replace(tzinfo=datetime.timezone.utc)
    return moment.replace(tzinfo=start.tzinfo).astimezone(datetime.timezone.utc)


def rule_line(text):
    """The event's RRULE line."""
    return 'RRULE:' + series(text)[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--ours', required=True, help='ical_truncation_driver')
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory() as directory:
        for name, start, rule, cut, budget, refused in CASES:
            original = calendar_text(start, rule)
            path = os.path.join(directory, 'series.ics')
            with open(path, 'w', newline='') as out:
                out.write(original)
            command = [args.ours, path, 's', cut]
            if budget is not None:
                command += [str(budget[0]), str(budget[1])]
            output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
            answer, written = output.split('\n', 1)
            if answer != ('refused' if refused else 'done'):
                failures.append('%s: the driver answered %s' % (name, answer))
                continue
            try:
                after = instants(written)
            except ValueError as error:
                failures.append('%s: %s does not read: %s' % (name, rule_line(written), error))
                continue
            expected = instants(original) if refused else \
                instants(original, moment_of(original, cut))
            if after != expected:
                lost = sorted(set(expected) - set(after))
                added = sorted(set(after) - set(expected))
                failures.append('%s: %s gives %d instances, %d expected (first lost %s, first '
                                'added %s)' % (name, rule_line(written), len(after),
                                               len(expected), lost[:1], added[:1]))
                continue
            print('%-48s %-60s %6d instances' % (name, rule_line(written), len(after)))
    for failure in failures:
        print('FAILED ' + failure)
    print('%d passed, %d failed' % (len(CASES) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
