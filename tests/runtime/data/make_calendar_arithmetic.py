#!/usr/bin/env python3
"""Writes calendar_arithmetic.txt: expected results of the calendar arithmetic
(the synchronisation windows, month steps, day counts and weeks), computed with
Python's own calendar (datetime).

Lines starting with "W": a UTC start time moved back and forward by whole days
or months the way the groupware clients do it (field change, then carry), made
a date only; the two dates, the whole days between them, the days since
1970-01-01 and the weekday (0 = Sunday) of the first.
Lines starting with "O": a start date moved by whole months, the step repeated
until the day exists in the month reached; the result.
Lines starting with "D": a date from 1800 to 9990, its days since 1970-01-01 and its
weekday (0 = Sunday).
Lines starting with "K": a date from 1800 to 9990 and a weekday (0 = Sunday) on which
weeks begin; the year the date's week counts in, its week number there and how
many weeks that year has, week 1 being the first week with four days in the year.
"""
import calendar
import datetime
import random

EPOCH = datetime.date(1970, 1, 1)
FIRST = datetime.datetime(1970, 1, 1)
LAST = datetime.datetime(2100, 12, 31, 23, 59, 59)


def add_months_carrying(d, months):
    """The month field changed, then a day past the month's end carried on."""
    index = d.month - 1 + months
    year = d.year + index // 12
    month = index % 12 + 1
    return datetime.date(year, month, 1) + datetime.timedelta(days=d.day - 1)


def add_months_repeating(d, months):
    year, month = d.year, d.month
    while True:
        index = month - 1 + months
        year += index // 12
        month = index % 12 + 1
        if d.day <= calendar.monthrange(year, month)[1]:
            return datetime.date(year, month, d.day)


def move(d, kind, n):
    if kind == "D":
        return d + datetime.timedelta(days=n)
    return add_months_carrying(d, n)


def sunday_weekday(d):
    return (d.weekday() + 1) % 7


def week_of(d, week_start):
    """The year and number of d's week: the year that holds the week's fourth day,
    numbered from the first week whose fourth day lies in that year."""
    fourth = d - datetime.timedelta(days=(sunday_weekday(d) - week_start) % 7 - 3)
    return fourth.year, (fourth - datetime.date(fourth.year, 1, 1)).days // 7 + 1


def weeks_in(year, week_start):
    """December 28 lies in the last week of its year whatever day weeks begin on."""
    return week_of(datetime.date(year, 12, 28), week_start)[1]


def week_dates(rng, count):
    special = []
    for year in (1800, 1900, 1970, 2000, 2004, 2009, 2015, 2020, 2021, 2026, 2100, 2400):
        special += [datetime.date(year, 1, day) for day in range(1, 8)]
        special += [datetime.date(year, 12, day) for day in range(25, 32)]
    first = datetime.date(1800, 1, 1).toordinal()
    last = datetime.date(9990, 12, 31).toordinal()
    rest = [datetime.date.fromordinal(rng.randint(first, last)) for _ in range(count - len(special))]
    return special + rest


def text(d):
    return "%04d%02d%02d" % (d.year, d.month, d.day)


def starts(rng, count):
    special = []
    for year in (1970, 1971, 1972, 1999, 2000, 2024, 2038, 2096, 2099, 2100):
        for month, day in ((1, 1), (1, 31), (2, 28), (3, 1), (3, 31), (5, 31), (12, 31)):
            special.append(datetime.datetime(year, month, day, 12, 0, 0))
        if calendar.isleap(year):
            special.append(datetime.datetime(year, 2, 29, 23, 59, 59))
    span = int((LAST - FIRST).total_seconds())
    rest = [FIRST + datetime.timedelta(seconds=rng.randrange(span)) for _ in range(count - len(special))]
    return special + rest


def main():
    rng = random.Random(20240515)
    lines = []
    for now in starts(rng, 2200):
        begin_kind = rng.choice("DM")
        begin_n = rng.randrange(0, 400) if begin_kind == "D" else rng.randrange(0, 25)
        end_kind = rng.choice("DM")
        end_n = rng.randrange(-30, 400) if end_kind == "D" else rng.randrange(-3, 37)
        today = now.date()
        begin = move(today, begin_kind, -begin_n)
        end = move(today, end_kind, end_n)
        lines.append("W %s %s %d %s %d %s %s %d %d %d" % (
            now.strftime("%Y%m%dT%H%M%SZ"), begin_kind, begin_n, end_kind, end_n,
            text(begin), text(end), (end - begin).days, (begin - EPOCH).days,
            (begin.weekday() + 1) % 7))
    for start in starts(rng, 1000):
        n = rng.choice((-25, -13, -12, -11, -2, -1, 1, 2, 3, 11, 12, 13, 48))
        lines.append("O %s %d %s" % (text(start.date()), n, text(add_months_repeating(start.date(), n))))
    # From a generator of their own, so that the lines above stay as they were.
    week_rng = random.Random(20260101)
    for d in week_dates(week_rng, 1000):
        lines.append("D %s %d %d" % (text(d), (d - EPOCH).days, sunday_weekday(d)))
    for d in week_dates(week_rng, 2000):
        week_start = week_rng.randrange(7)
        year, week = week_of(d, week_start)
        if week_start == 1:
            assert (year, week) == d.isocalendar()[:2], d
        lines.append("K %s %d %d %d %d" % (text(d), week_start, year, week, weeks_in(year, week_start)))
    with open("calendar_arithmetic.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
