#!/usr/bin/env python3
"""Whole calendars read and written by the model, compared with independent implementations
(Debian's python3-icalendar, python3-recurring-ical-events and Python's zoneinfo).

For every calendar that python3-icalendar ships with its tests:
  write:     ours read and written changes nothing more when read and written again; the
             second text differs from the first only in X- properties that carried a VALUE
             (written without it, they read back as TEXT); where python3-icalendar reads the
             original, it reads our text too, with the same components (kind, UID,
             RECURRENCE-ID; a second component of one key is dropped by our stores) and the
             same SUMMARY of each; a stray BEGIN or END line is dropped, so python3-icalendar
             reads our text also where one is in the original. Named, counted difference: a
             blank line ends the folding (python3-icalendar joins the lines around it).
  offsets:   for each VTIMEZONE of the calendar, the runtime's date-time in that TZID (once
             the calendar was read) answers the local hours 05, 11, 17 and 23 of every day of
             the years in ZONES (every day, so a transition on a wrong day shows) with
             zoneinfo's offset, and with "(" TZNAME ")" where the definition names it; hours
             within two hours of a transition are skipped (their local times are ambiguous or
             missing). The years are those the definition describes: the fixtures carry old
             rules for some zones.
  instances: where recurring_ical_events reads the calendar, our event instances of 2010 to
             2019 (zoned times as UTC) are the same (UID, start, end).
"""
import argparse
import datetime
import glob
import os
import re
import subprocess
import sys
import tempfile
import zoneinfo

import icalendar
import recurring_ical_events

# TZID in the fixtures -> (zoneinfo name, first year, last year, TZNAMEs agree with zoneinfo).
ZONES = {
    'custom_America/New_York': ('America/New_York', 1990, 2035, True),
    'America/New_York': ('America/New_York', 2007, 2035, True),
    'Europe/Vienna': ('Europe/Vienna', 1996, 2035, True),
    'Europe/Zurich': ('Europe/Zurich', 1996, 2035, True),
    'posix/Europe/Vaduz': ('Europe/Vaduz', 1996, 2035, True),
    'custom_Pacific/Fiji': ('Pacific/Fiji', 1990, 2013, False),
    'Pacific Standard Time': ('America/Los_Angeles', 2007, 2035, False),
    'Tokyo Standard Time': ('Asia/Tokyo', 1990, 2035, False),
}
INSTANCE_RANGE = ('20100101T000000', '20191231T000000')  # within CICalendar::MAX_QUERY_DAYS


def run(driver, *arguments, check=True):
    return subprocess.run([driver] + list(arguments), capture_output=True, check=check)


def keys(calendar):
    """{(kind, UID, RECURRENCE-ID): SUMMARY} of the top-level components, first one kept."""
    result = {}
    for component in calendar.subcomponents:
        if component.name in ('VEVENT', 'VTODO', 'VJOURNAL', 'VFREEBUSY'):
            recurrence = component.get('RECURRENCE-ID')
            key = (component.name, str(component.get('UID', '')),
                   recurrence.to_ical().decode() if recurrence is not None else '')
            result.setdefault(key, str(component.get('SUMMARY', '')))
    return result


def read_theirs(data):
    try:
        calendars = icalendar.Calendar.from_ical(data, multiple=True)
    except Exception as error:  # python3-icalendar refuses some of its own fixtures
        return None, error
    merged = {}
    for calendar in calendars:
        for key, summary in keys(calendar).items():
            merged.setdefault(key, summary)
    return (calendars, merged), None


def unfolded(text):
    return text.replace(b'\r\n ', b'').replace(b'\r\n\t', b'').split(b'\r\n')


def check_write(driver, path, failures, notes):
    name = os.path.basename(path)
    first = run(driver, 'write', path, check=False)
    if first.returncode not in (0, 1):
        failures.append('%s: write failed: %s' % (name, first.stderr.decode()))
        return
    texts = [first.stdout]
    # A directory of this run's own, so that runs side by side never share a file.
    with tempfile.TemporaryDirectory() as scratch:
        rewritten = os.path.join(scratch, name + '.ours')
        for _ in range(2):
            with open(rewritten, 'wb') as out:
                out.write(texts[-1])
            texts.append(run(driver, 'write', rewritten, check=False).stdout)
    if texts[2] != texts[1]:
        failures.append('%s: written text changes when read again' % name)
    changed = [(a, b) for a, b in zip(unfolded(texts[0]), unfolded(texts[1])) if a != b]
    if len(unfolded(texts[0])) != len(unfolded(texts[1])) or any(
            not a.startswith(b'X-') for a, b in changed):
        failures.append('%s: written text changes beyond X- values: %s' % (name, changed[:3]))
    elif changed:
        notes.append('%s: %d X- properties with VALUE read back as TEXT' % (name, len(changed)))
    with open(path, 'rb') as original:
        data = original.read()
    theirs, error = read_theirs(data)
    if theirs is None:
        notes.append('%s: python3-icalendar does not read the original (%s)' % (
            name, type(error).__name__))
        return
    ours, error = read_theirs(texts[0])
    if ours is None:
        failures.append('%s: python3-icalendar does not read our text: %s' % (name, error))
        return
    if re.search(rb'\r?\n\r?\n[ \t]', data):
        notes.append('%s: a blank line ends the folding, so lines continued after one differ'
                     % name)
        return
    if ours[1] != theirs[1]:
        failures.append('%s: components differ:\n  ours   %s\n  theirs %s' % (
            name, sorted(ours[1].items()), sorted(theirs[1].items())))


def hourly(name, first, last):
    """[(local hour text, offset seconds, tzname or None near a transition)]."""
    zone = zoneinfo.ZoneInfo(name)
    hour = datetime.timedelta(hours=1)
    start = datetime.datetime(first, 1, 1) - 2 * hour
    end = datetime.datetime(last + 1, 1, 1) + 2 * hour
    points = []
    moment = start
    while moment < end:
        aware = moment.replace(tzinfo=zone)
        other = moment.replace(tzinfo=zone, fold=1)
        points.append((moment, int(aware.utcoffset().total_seconds()),
                       int(other.utcoffset().total_seconds()), aware.tzname()))
        moment += hour
    result = []
    for index in range(2, len(points) - 2):
        window = points[index - 2:index + 3]
        stable = all(p[1] == p[2] == window[0][1] for p in window)
        moment, offset, _, name = points[index]
        if moment.hour % 6 == 5:
            result.append((moment.strftime('%Y%m%dT%H'), offset, name if stable else None))
    return result


def check_offsets(driver, path, tzid, failures, stats):
    name, first, last, names_agree = ZONES[tzid]
    ours = run(driver, 'offsets', path, tzid, str(first), str(last)).stdout.decode().splitlines()
    expected = hourly(name, first, last)
    if len(ours) != len(expected):
        failures.append('%s %s: %d hours, expected %d' % (path, tzid, len(ours), len(expected)))
        return
    wrong = []
    for line, (hour, offset, tzname) in zip(ours, expected):
        parts = line.split(' ', 2)
        if parts[0] != hour:
            failures.append('%s %s: hour %s, expected %s' % (path, tzid, parts[0], hour))
            return
        if tzname is None:
            stats['skipped hours'] += 1
            continue
        stats['hours'] += 1
        descriptor = parts[2] if len(parts) > 2 else ''
        if int(parts[1]) != offset:
            wrong.append('%s offset %s, zoneinfo %d' % (hour, parts[1], offset))
        elif names_agree and descriptor.startswith('(') and descriptor != '(%s)' % tzname:
            wrong.append('%s descriptor %s, zoneinfo %s' % (hour, descriptor, tzname))
        elif descriptor.startswith('('):
            stats['descriptors'] += 1
    if wrong:
        failures.append('%s %s: %d hours differ, first: %s' % (
            os.path.basename(path), tzid, len(wrong), '; '.join(wrong[:5])))


def as_text(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            return value.astimezone(datetime.timezone.utc).strftime('%Y%m%dT%H%M%SZ')
        return value.strftime('%Y%m%dT%H%M%S')
    return value.strftime('%Y%m%d')


def check_instances(driver, path, failures, stats):
    with open(path, 'rb') as original:
        data = original.read()
    try:
        calendar = icalendar.Calendar.from_ical(data)
        start, end = (datetime.datetime.strptime(t, '%Y%m%dT%H%M%S') for t in INSTANCE_RANGE)
        theirs = sorted((str(e['UID']), as_text(e['DTSTART'].dt), as_text(e['DTEND'].dt))
                        for e in recurring_ical_events.of(calendar).between(start, end)
                        if 'DTEND' in e)
    except Exception:  # either reader refuses the fixture
        return
    lines = run(driver, 'instances', path, *INSTANCE_RANGE).stdout.decode().splitlines()
    ours = sorted(tuple(line.split(' ')) for line in lines)
    ours = [i for i in ours if i[1] != i[2]]  # events without an end: their end is computed apart
    theirs = [i for i in theirs if i[1] != i[2]]
    stats['instances'] += len(theirs)
    if ours != theirs:
        failures.append('%s: instances differ\n  only ours   %s\n  only theirs %s' % (
            os.path.basename(path), sorted(set(ours) - set(theirs))[:5],
            sorted(set(theirs) - set(ours))[:5]))


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    arguments.add_argument('--ours', required=True, help='ical_calendar_driver')
    arguments.add_argument('--fixtures', default=os.path.join(
        os.path.dirname(icalendar.__file__), 'tests'))
    options = arguments.parse_args()
    files = sorted(glob.glob(os.path.join(options.fixtures, '*.ics')))
    if not files:
        raise SystemExit('no calendars in %s' % options.fixtures)
    failures = []
    notes = []
    stats = {'hours': 0, 'skipped hours': 0, 'descriptors': 0, 'instances': 0, 'zones': 0}
    for path in files:
        check_write(options.ours, path, failures, notes)
        with open(path, 'rb') as original:
            tzids = [line.split(b':', 1)[1].strip().decode() for line in original
                     if line.startswith(b'TZID:')]
        for tzid in tzids:
            if tzid in ZONES:
                stats['zones'] += 1
                check_offsets(options.ours, path, tzid, failures, stats)
            else:
                failures.append('%s: zone %s has no entry in ZONES' % (path, tzid))
        check_instances(options.ours, path, failures, stats)
    for note in notes:
        print('note:', note)
    print('%d calendars; %d zones over %d hours (%d near transitions skipped), %d descriptors '
          'named; %d instances' % (len(files), stats['zones'], stats['hours'],
                                   stats['skipped hours'], stats['descriptors'],
                                   stats['instances']))
    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
