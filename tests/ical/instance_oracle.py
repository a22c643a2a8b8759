#!/usr/bin/env python3
"""Instances of recurring events with overrides compared with python3-recurring-ical-events
(Debian).

Every hand-made calendar of the directory is expanded by our driver and by
recurring_ical_events over the same ranges. An instance is its UID, start and end. Both sides
must list the same instances, except for two known differences, which are named and counted
here rather than failed:

  RANGE overrides: an override with RANGE=THISANDFUTURE or THISANDPRIOR also owns the other
      dates of the series after (before) its start, moved by its shift and with its length;
      recurring_ical_events ignores RANGE and gives those dates the master's times. Each such
      instance of ours must pair with the other side's master instance of the same date.
  date-only EXDATE on timed instances: an EXDATE;VALUE=DATE excludes every timed instance of
      its day; recurring_ical_events excludes only an instance at midnight.

Ranges are whole days and the calendars keep every instance within one side of each range
bound, since the two sides differ there (ours: instances that start in the range; the other:
instances that overlap it).
"""
import argparse
import datetime
import glob
import os
import subprocess
import sys

import icalendar
import recurring_ical_events

RANGES = [('20240101', '20250101'), ('20240301', '20240401'), ('20240205', '20240212')]


def text(value):
    """The iCalendar text of a date or date-time, as our driver writes it."""
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            offset = value.utcoffset()
            if offset != datetime.timedelta(0):
                raise ValueError('only UTC and floating times are compared: %r' % value)
            return value.strftime('%Y%m%dT%H%M%S') + 'Z'
        return value.strftime('%Y%m%dT%H%M%S')
    return value.strftime('%Y%m%d')


def day(value):
    return datetime.datetime.strptime(value, '%Y%m%d')


def theirs(calendar, start, end):
    """(uid, start, end) of every instance recurring_ical_events lists."""
    result = []
    for event in recurring_ical_events.of(calendar).between(day(start), day(end)):
        result.append((str(event['UID']), text(event['DTSTART'].dt), text(event['DTEND'].dt)))
    return sorted(result)


def ours(driver, path, start, end):
    """(uid, start, end) -> (stands for, owner kind) of every instance of ours."""
    output = subprocess.run([driver, path, start, end], check=True, capture_output=True,
                            text=True).stdout
    result = {}
    for line in output.splitlines():
        uid, first, last, stands_for, kind = line.split(' ')
        key = (uid, first, last)
        if key in result:
            raise AssertionError('instance listed twice by the model: %s' % line)
        result[key] = (stands_for, kind)
    return result


def date_only_exdates(calendar):
    """uid -> the days of its date-only EXDATEs."""
    found = {}
    for event in calendar.walk('VEVENT'):
        values = event.get('EXDATE', [])
        for exdates in values if isinstance(values, list) else [values]:
            for item in exdates.dts:
                if not isinstance(item.dt, datetime.datetime):
                    found.setdefault(str(event['UID']), set()).add(text(item.dt))
    return found


def compare(driver, path, start, end, counts):
    with open(path, 'rb') as source:
        calendar = icalendar.Calendar.from_ical(source.read())
    mine = ours(driver, path, start, end)
    other = theirs(calendar, start, end)
    if len(set(other)) != len(other):
        raise AssertionError('recurring_ical_events lists an instance twice in %s' % path)
    only_other = set(other) - set(mine)
    only_mine = set(mine) - set(other)
    counts['agree'] += len(set(mine) & set(other))
    defects = []
    for key in sorted(only_mine):
        uid, first, _ = key
        stands_for, kind = mine[key]
        partner = [item for item in only_other if item[0] == uid and item[1] == stands_for]
        if kind == 'range' and len(partner) == 1:
            only_other.discard(partner[0])
            counts['RANGE overrides'] += 1
            continue
        defects.append('only ours: %s %s %s (%s, stands for %s)' % (key + (kind, stands_for)))
    exdates = date_only_exdates(calendar)
    for key in sorted(only_other):
        uid, first, _ = key
        if 'T' in first and first[:8] in exdates.get(uid, set()):
            counts['date-only EXDATE on timed instances'] += 1
            continue
        defects.append('only recurring_ical_events: %s %s %s' % key)
    return defects


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--ours', required=True, help='ical_instance_driver')
    parser.add_argument('--calendars', required=True, help='directory of .ics files')
    args = parser.parse_args()

    counts = {'agree': 0, 'RANGE overrides': 0, 'date-only EXDATE on timed instances': 0}
    defects = []
    paths = sorted(glob.glob(os.path.join(args.calendars, '*.ics')))
    for path in paths:
        for start, end in RANGES:
            for defect in compare(args.ours, path, start, end, counts):
                defects.append('%s [%s, %s): %s' % (os.path.basename(path), start, end, defect))

    print('%d calendars, %d ranges each: %d instances agree' %
          (len(paths), len(RANGES), counts['agree']))
    for name in ('RANGE overrides', 'date-only EXDATE on timed instances'):
        print('known difference, %s: %d instances' % (name, counts[name]))
    for defect in defects:
        print('DEFECT ' + defect)
    if defects or counts['agree'] == 0:
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
