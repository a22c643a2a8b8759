"""The occurrence dates of the groupware's repeat rules, with Python's datetime.

A rule is the schedule's "repeat" ("d" daily, "w" weekly, "m" monthly, "y"
yearly), "interval" (every n-th day, week, month or year), "everyweekday"
(seven characters, "1" marking a day, Monday first) and "everyweek" (week of
the month of a monthly weekday rule: 1 to 5, or 9 for the last), between
"startdate" and "enddate" (yyyymmdd, both included).

Weekly rules count their weeks from the first marked day on or after the start:
the seven days from there form the first week, and every interval-th week after
it repeats. A month or year that lacks the day (the 31st, 29 February, a fifth
weekday) has no occurrence.
"""

import calendar
import datetime
import re

WHOLE_NUMBER = re.compile(r"\s*[+-]?[0-9]+")
DATE_TEXT = re.compile(r"[0-9]{8}")
PERIODIC = ("d", "w", "m", "y")
LAST_WEEK = 9
ONE_DAY = datetime.timedelta(days=1)


def parse_date(text):
    """The date of a "yyyymmdd" text, or None."""
    if not isinstance(text, str) or not DATE_TEXT.fullmatch(text):
        return None
    try:
        return datetime.date(int(text[:4]), int(text[4:6]), int(text[6:]))
    except ValueError:
        return None


def date_text(day):
    return day.strftime("%Y%m%d")


def positive_number(text):
    if not isinstance(text, str) or not WHOLE_NUMBER.fullmatch(text):
        return None
    value = int(text)
    return value if value > 0 else None


def rule_dates(fields, first, last):
    """The dates of the rule in `fields` from `first` to `last` (dates), ascending."""
    start = parse_date(fields.get("startdate"))
    end = parse_date(fields.get("enddate"))
    kind = fields.get("repeat", "")
    interval = positive_number(fields.get("interval", ""))
    if start is None or end is None or kind not in PERIODIC or interval is None:
        return []
    low, high = max(start, first), min(end, last)
    if low > high:
        return []
    if kind == "d":
        return _daily(start, low, high, interval)
    if kind == "w":
        return _weekly(start, low, high, interval, fields.get("everyweekday", ""))
    if kind == "m":
        return _monthly(start, low, high, interval, fields)
    return _yearly(start, low, high, interval)


def _days(low, high):
    day = low
    while day <= high:
        yield day
        day += ONE_DAY


def _daily(start, low, high, interval):
    return [d for d in _days(low, high) if (d - start).days % interval == 0]


def _weekly(start, low, high, interval, mask):
    if len(mask) != 7:
        return []
    marked = {position for position, flag in enumerate(mask) if flag == "1"}
    first = next((start + i * ONE_DAY for i in range(7)
                  if (start + i * ONE_DAY).weekday() in marked), None)
    if first is None:
        return []
    return [d for d in _days(max(low, first), high)
            if d.weekday() in marked and ((d - first).days // 7) % interval == 0]


def _month_candidate(year, month, fields, start_day):
    """The day of a monthly rule in one month, or None when the month lacks it."""
    mask = fields.get("everyweekday", "")
    length = calendar.monthrange(year, month)[1]
    if not mask:
        return datetime.date(year, month, start_day) if start_day <= length else None
    week = positive_number(fields.get("everyweek", ""))
    target = mask.index("1") if len(mask) == 7 and "1" in mask else 0
    days = [datetime.date(year, month, d) for d in range(1, length + 1)]
    matching = [d for d in days if d.weekday() == target]
    if week == LAST_WEEK:
        return matching[-1]
    if week is not None and week <= 5 and week <= len(matching):
        return matching[week - 1]
    return None


def _monthly(start, low, high, interval, fields):
    result = []
    index = start.year * 12 + start.month - 1
    while index <= high.year * 12 + high.month - 1:
        candidate = _month_candidate(index // 12, index % 12 + 1, fields, start.day)
        if candidate is not None and low <= candidate <= high:
            result.append(candidate)
        index += interval
    return result


def _yearly(start, low, high, interval):
    result = []
    for year in range(start.year, high.year + 1, interval):
        try:
            day = datetime.date(year, start.month, start.day)
        except ValueError:
            continue
        if low <= day <= high:
            result.append(day)
    return result
