#!/usr/bin/env python3
"""Every content line of real calendars read and written back by the model, compared with
python3-icalendar (Debian).

Reads the .ics files that python3-icalendar ships with its own tests, plus hand-made lines,
unfolds them as python3-icalendar does, and hands every content line to our driver. For each
line our writer's text must
  - fold correctly (first line at most 74 bytes, continuations a space and at most 74 more,
    never inside a UTF-8 character) and end in CR LF;
  - parse in python3-icalendar to the same name, the same parameters (VALUE aside) and the
    same value, as python3-icalendar's own types decode it;
  - read again in the model to the same logical value.
Lines the model refuses must be refused by python3-icalendar too. Each whole calendar,
rebuilt from our lines, must parse in python3-icalendar into the same components and values.

Known difference (named, not failed): a property whose name has no default type loses its
VALUE parameter when written, so it reads back as TEXT; python3-icalendar ignores VALUE, so
its values still compare equal.
"""
import argparse
import glob
import os
import re
import subprocess
import sys

import icalendar
from icalendar.parser import Contentline, Contentlines
from icalendar.prop import TypesFactory

FACTORY = TypesFactory()
DATETIME_NAMES = ('DTSTART', 'DTEND', 'RECURRENCE-ID', 'DUE', 'FREEBUSY', 'RDATE', 'EXDATE')
FOLD = re.compile(r'\r\n[ \t]')


def content_lines(text):
    """The content lines of a text as python3-icalendar unfolds it."""
    return [str(line) for line in Contentlines.from_ical(text) if line]


def logical(name, params, vals):
    """The value as python3-icalendar decodes it, in a comparable form."""
    kind = FACTORY.for_property(name)
    try:
        if name in DATETIME_NAMES and 'TZID' in params:
            value = kind.from_ical(vals, params['TZID'])
        else:
            value = kind.from_ical(vals)
    except Exception as error:  # the same refusal on both sides compares equal
        return ('refused', type(error).__name__, vals)
    return comparable(value)


def comparable(value):
    """A decoded value in a form that compares equal exactly when the values do. A rule
    compares as its parts, whatever their order, without the defaults INTERVAL=1 and
    WKST=MO that the model does not write."""
    if isinstance(value, dict):  # a rule (vRecur)
        parts = {key: list(item) for key, item in value.items()
                 if (key, list(item)) not in (('INTERVAL', [1]), ('WKST', ['MO']))}
        return ('vRecur', sorted(parts.items()))
    if hasattr(value, 'to_ical'):
        return (type(value).__name__, value.to_ical())
    return (type(value).__name__, repr(value))


def parts(line):
    name, params, vals = Contentline(line).parts()
    plain = {key: value for key, value in params.items() if key != 'VALUE'}
    return name, plain, vals, logical(name, params, vals)


def check_folding(text):
    """Problems with the folding of one written property."""
    problems = []
    data = text.encode('utf-8', 'surrogateescape')
    if not data.endswith(b'\r\n'):
        return ['no CR LF at the end']
    physical = data[:-2].split(b'\r\n')
    for index, line in enumerate(physical):
        body = line
        if index > 0:
            if not line.startswith(b' '):
                problems.append('continuation without a space')
            body = line[1:]
        if len(body) > 74 or not body:
            problems.append('physical line of %d bytes' % len(body))
        if index > 0 and body and 0x80 <= body[0] <= 0xBF:
            problems.append('fold inside a UTF-8 character')
    return problems


def run_driver(driver, lines):
    request = ''.join(line.encode('utf-8', 'surrogateescape').hex() + '\n' for line in lines)
    output = subprocess.run([driver], input=request.encode(), stdout=subprocess.PIPE,
                            check=True).stdout.decode().splitlines()
    if len(output) != len(lines):
        raise SystemExit('driver answered %d lines for %d' % (len(output), len(lines)))
    answers = []
    for answer in output:
        if answer == '-':
            answers.append(None)
            continue
        first, second, kind = answer.split(' ')
        decode = lambda h: bytes.fromhex(h).decode('utf-8', 'surrogateescape')
        answers.append((decode(first), None if second == '-' else decode(second), int(kind)))
    return answers


def compare_lines(driver, source, lines, stats, failures):
    """Compares every content line; returns the rebuilt text of the source."""
    rebuilt = []
    answers = run_driver(driver, lines)
    for line, answer in zip(lines, answers):
        if line.startswith(('BEGIN:', 'END:')):
            rebuilt.append(line + '\r\n')
            continue
        stats['lines'] += 1
        try:
            expected = parts(line)
        except ValueError:
            expected = None
        if answer is None:
            if expected is not None:
                failures.append('%s: refused by us, read by python3-icalendar: %r' % (source, line))
            else:
                stats['refused by both'] += 1
            continue
        first, second, _ = answer
        rebuilt.append(first)
        for problem in check_folding(first):
            failures.append('%s: %s: %r' % (source, problem, first))
        if FOLD.sub('', first).count('\r\n') != 1:
            failures.append('%s: written as more than one line: %r' % (source, first))
        if expected is None:
            stats['read by us only'] += 1
            continue
        ours = parts(FOLD.sub('', first)[:-2])
        if ours[0] != expected[0] or ours[1] != expected[1] or ours[3] != expected[3]:
            failures.append('%s: %r written as %r: python3-icalendar reads %r, not %r'
                            % (source, line, first, ours, expected))
            continue
        if 'VALUE' in Contentline(line).parts()[1] and \
                'VALUE' not in Contentline(FOLD.sub('', first)[:-2]).parts()[1]:
            stats['VALUE dropped'] += 1
        if second is None or parts(FOLD.sub('', second)[:-2])[3] != expected[3]:
            failures.append('%s: %r does not read back in the model: %r' % (source, first, second))
            continue
        stats['agree'] += 1
    return ''.join(rebuilt)


def walk_values(calendars):
    result = []
    for calendar in calendars:
        for component in calendar.walk():
            items = []
            for name, value in component.property_items(recursive=False):
                items.append((name, comparable(value)))
            result.append((component.name, sorted(items, key=repr)))
    return result


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument('--ours', required=True, help='the property driver')
    arguments.add_argument('--fixtures', default=os.path.join(
        os.path.dirname(icalendar.__file__), 'tests'))
    arguments.add_argument('--extra', help='a file of hand-made content lines')
    options = arguments.parse_args()

    stats = {'lines': 0, 'agree': 0, 'refused by both': 0, 'read by us only': 0,
             'VALUE dropped': 0, 'calendars': 0}
    failures = []
    files = sorted(glob.glob(os.path.join(options.fixtures, '*.ics')))
    if not files:
        raise SystemExit('no calendars in %s' % options.fixtures)
    for path in files:
        text = open(path, 'rb').read().decode('utf-8', 'surrogateescape')
        source = os.path.basename(path)
        rebuilt = compare_lines(options.ours, source, content_lines(text), stats, failures)
        try:
            original = icalendar.Calendar.from_ical(text, multiple=True)
        except ValueError as error:
            print('%s: python3-icalendar cannot read the original (%s); lines only'
                  % (source, error))
            continue
        ours = icalendar.Calendar.from_ical(rebuilt, multiple=True)
        if walk_values(ours) != walk_values(original):
            failures.append('%s: the rebuilt calendar differs in python3-icalendar' % source)
        stats['calendars'] += 1
    if options.extra:
        extra = [line for line in open(options.extra, encoding='utf-8').read().splitlines()
                 if line and not line.startswith('#')]
        compare_lines(options.ours, os.path.basename(options.extra), extra, stats, failures)

    print('%d calendar files, %d content lines: %d agree, %d refused by both, '
          '%d read by us only, %d lost a VALUE parameter (known difference); '
          '%d whole calendars agree' % (len(files), stats['lines'], stats['agree'],
                                       stats['refused by both'], stats['read by us only'],
                                       stats['VALUE dropped'], stats['calendars']))
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
