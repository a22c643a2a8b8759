#include "ical/detail/RecurrenceExpander.h"

#include <algorithm>

#include "runtime/CalendarTables.h"

namespace iCal {
namespace detail {

namespace {

constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t SECONDS_PER_HOUR = 3600;
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t DAYS_PER_WEEK = 7;
constexpr int32_t MONTHS_PER_YEAR = 12;
// A period step beyond this many days (some 27,000 years) leaves every range.
constexpr int64_t MAX_STEP_DAYS = 10000000;
// Years beyond which a monthly or yearly period is never in a range.
constexpr int64_t MAX_YEAR_DISTANCE = 1000000;
// Ordinal weekdays tried for an every-weekday BYDAY entry in a month and a year.
constexpr int32_t WEEKS_IN_MONTH = 5;
constexpr int32_t WEEKS_IN_YEAR = 53;

bool before(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    return a.compare(b) < 0;
}

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t secondsOfDay(const CICalendarDateTime& t) {
    return t.hours * SECONDS_PER_HOUR + t.minutes * SECONDS_PER_MINUTE + t.seconds;
}

// Seconds since 1970-01-01 00:00:00 of the fields as they stand, zone ignored.
int64_t wallSeconds(const CICalendarDateTime& t) {
    return static_cast<int64_t>(t.getDaysSinceEpoch()) * SECONDS_PER_DAY + secondsOfDay(t);
}

// REQUIRES: |delta| below MAX_STEP_DAYS days.
void addSeconds(CICalendarDateTime& t, int64_t delta) {
    t.day = static_cast<int32_t>(t.day + delta / SECONDS_PER_DAY);
    t.seconds = static_cast<int32_t>(t.seconds + delta % SECONDS_PER_DAY);
    t.normalize();
}

// REQUIRES: |delta| below MAX_STEP_DAYS.
void addDays(CICalendarDateTime& t, int64_t delta) {
    t.day = static_cast<int32_t>(t.day + delta);
    t.normalize();
}

void clearTime(CICalendarDateTime& t) {
    t.hours = 0;
    t.minutes = 0;
    t.seconds = 0;
    t.posixValid = false;
}

template <typename Keep>
void keepIf(std::vector<CICalendarDateTime>& candidates, Keep keep) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&keep](const CICalendarDateTime& c) { return !keep(c); }),
                     candidates.end());
}

bool contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// True when no value of a non-empty list lies in [low, high]: the list selects nothing.
bool selectsNothing(const std::vector<int32_t>& values, int32_t low, int32_t high) {
    return !values.empty() && std::none_of(values.begin(), values.end(), [low, high](int32_t v) {
        return v >= low && v <= high;
    });
}

// A date-time that the calendar holds: a month 1 to 12, a day of that month, a time of day.
bool exists(const CICalendarDateTime& t) {
    return t.month >= 1 && t.month <= MONTHS_PER_YEAR && t.day >= 1 &&
           t.day <= getDaysInMonth(t.month, t.year) && t.hours >= 0 && t.hours < 24 &&
           t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 && t.seconds < 60;
}

// Field by field, so that the order is total whatever the zones hold.
bool fieldsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    const int32_t x[] = {a.year, a.month, a.day, a.hours, a.minutes, a.seconds};
    const int32_t y[] = {b.year, b.month, b.day, b.hours, b.minutes, b.seconds};
    return std::lexicographical_compare(x, x + 6, y, y + 6);
}

void sortUnique(std::vector<CICalendarDateTime>& items) {
    if (items.size() < 2) {
        return;
    }
    std::sort(items.begin(), items.end(), fieldsBefore);
    items.erase(std::unique(items.begin(), items.end(),
                            [](const CICalendarDateTime& kept, const CICalendarDateTime& next) {
                                return kept.compare(next) == 0;
                            }),
                items.end());
}

// Each candidate replaced by one per value, the field set to the value.
void expandField(std::vector<CICalendarDateTime>& candidates, const std::vector<int32_t>& values,
                 int32_t CICalendarDateTime::*field) {
    if (values.empty()) {
        return;
    }
    std::vector<CICalendarDateTime> expanded;
    expanded.reserve(candidates.size() * values.size());
    for (const CICalendarDateTime& candidate : candidates) {
        for (const int32_t value : values) {
            expanded.push_back(candidate);
            expanded.back().*field = value;
            expanded.back().posixValid = false;
        }
    }
    candidates.swap(expanded);
}

void limitField(std::vector<CICalendarDateTime>& candidates, const std::vector<int32_t>& values,
                int32_t CICalendarDateTime::*field) {
    if (values.empty()) {
        return;
    }
    keepIf(candidates,
           [&values, field](const CICalendarDateTime& c) { return contains(values, c.*field); });
}

bool passesWeekNumber(const CICalendarDateTime& c, const std::vector<int32_t>& values) {
    return values.empty() ||
           std::any_of(values.begin(), values.end(), [&c](int32_t n) { return c.isWeekNumber(n); });
}

bool passesDayInMonth(const CICalendarDateTime& c,
                      const std::vector<CICalendarRecurrence::WeekdayNum>& entries) {
    return entries.empty() || std::any_of(entries.begin(), entries.end(),
                                          [&c](const CICalendarRecurrence::WeekdayNum& e) {
                                              return c.isDayOfWeekInMonth(e.first, e.second);
                                          });
}

void limitWeekNumber(std::vector<CICalendarDateTime>& candidates,
                     const std::vector<int32_t>& values) {
    keepIf(candidates,
           [&values](const CICalendarDateTime& c) { return passesWeekNumber(c, values); });
}

void limitDayInMonth(std::vector<CICalendarDateTime>& candidates,
                     const std::vector<CICalendarRecurrence::WeekdayNum>& entries) {
    keepIf(candidates,
           [&entries](const CICalendarDateTime& c) { return passesDayInMonth(c, entries); });
}

// The n-th weekday of the candidate's year: counted from the year's start, or from
// its end when n is negative.
bool isDayOfWeekInYear(const CICalendarDateTime& c, int32_t n, int32_t weekday) {
    if (c.getDayOfWeek() != weekday) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    CICalendarDateTime moved(c);
    moved.setDayOfWeekInYear(n, weekday);
    return moved.year == c.year && moved.month == c.month && moved.day == c.day;
}

void limitDayInYear(std::vector<CICalendarDateTime>& candidates,
                    const std::vector<CICalendarRecurrence::WeekdayNum>& entries) {
    keepIf(candidates, [&entries](const CICalendarDateTime& c) {
        return std::any_of(entries.begin(), entries.end(),
                           [&c](const CICalendarRecurrence::WeekdayNum& e) {
                               return isDayOfWeekInYear(c, e.first, e.second);
                           });
    });
}

void expandWeekNumber(std::vector<CICalendarDateTime>& candidates,
                      const std::vector<int32_t>& values) {
    std::vector<CICalendarDateTime> expanded;
    for (const CICalendarDateTime& candidate : candidates) {
        for (const int32_t n : values) {
            expanded.push_back(candidate);
            expanded.back().setWeekNumber(n);
        }
    }
    candidates.swap(expanded);
}

void expandYearDay(std::vector<CICalendarDateTime>& candidates,
                   const std::vector<int32_t>& values) {
    std::vector<CICalendarDateTime> expanded;
    for (const CICalendarDateTime& candidate : candidates) {
        const int32_t length = isLeapYear(candidate.year) ? 366 : 365;
        for (const int32_t n : values) {
            if (n > length || n < -length) {
                continue;
            }
            expanded.push_back(candidate);
            expanded.back().setYearDay(n);
        }
    }
    candidates.swap(expanded);
}

void expandMonthDay(std::vector<CICalendarDateTime>& candidates,
                    const std::vector<int32_t>& values) {
    std::vector<CICalendarDateTime> expanded;
    for (const CICalendarDateTime& candidate : candidates) {
        const int32_t length = getDaysInMonth(candidate.month, candidate.year);
        for (const int32_t n : values) {
            if (n > length || n < -length) {
                continue;
            }
            expanded.push_back(candidate);
            if (n != 0) {
                expanded.back().day = n > 0 ? n : length + n + 1;
                expanded.back().posixValid = false;
            }
        }
    }
    candidates.swap(expanded);
}

void expandAllMonths(std::vector<CICalendarDateTime>& candidates) {
    std::vector<int32_t> months;
    for (int32_t m = 1; m <= MONTHS_PER_YEAR; ++m) {
        months.push_back(m);
    }
    expandField(candidates, months, &CICalendarDateTime::month);
}

// Each candidate replaced by the n-th weekdays of its month, or of its year with
// `inYear`: the one an entry's ordinal names, or for an every-weekday entry each of
// them; a day that falls outside the candidate's month or year is not kept.
void expandOrdinalDays(std::vector<CICalendarDateTime>& candidates,
                       const std::vector<CICalendarRecurrence::WeekdayNum>& entries, bool inYear) {
    std::vector<CICalendarDateTime> expanded;
    const auto keep = [&expanded, inYear](const CICalendarDateTime& from, int32_t n, int32_t wd) {
        CICalendarDateTime moved(from);
        if (inYear) {
            moved.setDayOfWeekInYear(n, wd);
        } else {
            moved.setDayOfWeekInMonth(n, wd);
        }
        if (moved.year == from.year && (inYear || moved.month == from.month)) {
            expanded.push_back(moved);
        }
    };
    const int32_t weeks = inYear ? WEEKS_IN_YEAR : WEEKS_IN_MONTH;
    for (const CICalendarDateTime& candidate : candidates) {
        for (const CICalendarRecurrence::WeekdayNum& entry : entries) {
            if (entry.first != 0) {
                keep(candidate, entry.first, entry.second);
                continue;
            }
            for (int32_t n = 1; n <= weeks; ++n) {
                keep(candidate, n, entry.second);
            }
        }
    }
    candidates.swap(expanded);
}

// Each candidate replaced by the days of its week (beginning on `weekStart`) named
// by the every-weekday entries; entries with an ordinal add nothing.
void expandDayInWeek(std::vector<CICalendarDateTime>& candidates,
                     const std::vector<CICalendarRecurrence::WeekdayNum>& entries,
                     int32_t weekStart) {
    std::vector<CICalendarDateTime> expanded;
    for (const CICalendarDateTime& candidate : candidates) {
        const int32_t intoWeek = ((candidate.getDayOfWeek() - weekStart) % 7 + 7) % 7;
        for (const CICalendarRecurrence::WeekdayNum& entry : entries) {
            if (entry.first != 0) {
                continue;
            }
            expanded.push_back(candidate);
            addDays(expanded.back(), ((entry.second - weekStart) % 7 + 7) % 7 - intoWeek);
        }
    }
    candidates.swap(expanded);
}

void applySetPositions(std::vector<CICalendarDateTime>& candidates,
                       const std::vector<int32_t>& positions) {
    if (positions.empty()) {
        return;
    }
    const int64_t size = static_cast<int64_t>(candidates.size());
    std::vector<CICalendarDateTime> taken;
    for (const int32_t p : positions) {
        if (p > 0 && p <= size) {
            taken.push_back(candidates[static_cast<std::size_t>(p - 1)]);
        } else if (p < 0 && -static_cast<int64_t>(p) <= size) {
            taken.push_back(candidates[static_cast<std::size_t>(size + p)]);
        }
    }
    sortUnique(taken);
    candidates.swap(taken);
}

}  // namespace

RecurrenceExpander::RecurrenceExpander(const CICalendarRecurrence& rule,
                                       const CICalendarDateTime& start)
    : rule_(rule), start_(start), interval_(std::max(rule.interval, 1)) {}

bool RecurrenceExpander::isSubDaily() const {
    return rule_.frequency < CICalendarRecurrence::DAILY;
}

int64_t RecurrenceExpander::periodSeconds() const {
    static const int64_t UNIT_SECONDS[] = {1, SECONDS_PER_MINUTE, SECONDS_PER_HOUR};
    return UNIT_SECONDS[rule_.frequency] * interval_;
}

int64_t RecurrenceExpander::firstPeriod(const CICalendarDateTime& from) const {
    if (rule_.hasCount || !before(start_, from)) {
        return 0;
    }
    CICalendarDateTime local = from.toTimezone(start_.timezone);
    if (start_.dateOnly) {
        clearTime(local);
    }
    const int64_t interval = interval_;
    int64_t period = 0;
    switch (rule_.frequency) {
        case CICalendarRecurrence::DAILY:
            period = (local.getDaysSinceEpoch() - start_.getDaysSinceEpoch()) / interval - 1;
            break;
        case CICalendarRecurrence::WEEKLY:
            period = (local.getDaysSinceEpoch() - start_.getDaysSinceEpoch()) /
                         (DAYS_PER_WEEK * interval) -
                     1;
            break;
        case CICalendarRecurrence::MONTHLY:
            period = ((static_cast<int64_t>(local.year) - start_.year) * MONTHS_PER_YEAR +
                      (local.month - start_.month)) /
                         interval -
                     1;
            break;
        case CICalendarRecurrence::YEARLY:
            // Week-numbered candidates may fall into the neighbouring years.
            period = (static_cast<int64_t>(local.year) - start_.year) / interval - 2;
            break;
        default:
            period = (wallSeconds(local) - wallSeconds(start_)) / periodSeconds() - 1;
            break;
    }
    return std::max<int64_t>(period, 0);
}

CICalendarDateTime RecurrenceExpander::periodBase(int64_t period) const {
    CICalendarDateTime base(start_);
    const int64_t steps = period * interval_;
    switch (rule_.frequency) {
        case CICalendarRecurrence::DAILY:
            addDays(base, steps);
            break;
        case CICalendarRecurrence::WEEKLY:
            addDays(base, steps * DAYS_PER_WEEK);
            break;
        case CICalendarRecurrence::MONTHLY: {
            // The start's day is kept even where the month lacks it; such a base
            // gives no candidate of its own.
            const int64_t index =
                static_cast<int64_t>(start_.year) * MONTHS_PER_YEAR + (start_.month - 1) + steps;
            base.year = static_cast<int32_t>(floorDiv(index, MONTHS_PER_YEAR));
            base.month = static_cast<int32_t>(index - floorDiv(index, MONTHS_PER_YEAR) * 12 + 1);
            base.posixValid = false;
            break;
        }
        case CICalendarRecurrence::YEARLY:
            base.year = static_cast<int32_t>(base.year + steps);
            base.posixValid = false;
            break;
        default:
            addSeconds(base, period * periodSeconds());
            break;
    }
    return base;
}

bool RecurrenceExpander::advance(int64_t& period, CICalendarDateTime& base) const {
    switch (rule_.frequency) {
        case CICalendarRecurrence::DAILY:
        case CICalendarRecurrence::WEEKLY: {
            const int64_t days = static_cast<int64_t>(interval_) *
                                 (rule_.frequency == CICalendarRecurrence::WEEKLY ? 7 : 1);
            if (days > MAX_STEP_DAYS) {
                return false;
            }
            addDays(base, days);
            ++period;
            return true;
        }
        case CICalendarRecurrence::MONTHLY:
        case CICalendarRecurrence::YEARLY: {
            const int64_t years = (period + 1) * interval_ /
                                  (rule_.frequency == CICalendarRecurrence::MONTHLY ? 12 : 1);
            if (years > MAX_YEAR_DISTANCE) {
                return false;
            }
            base = periodBase(++period);
            return true;
        }
        default:
            if (periodSeconds() > MAX_STEP_DAYS * SECONDS_PER_DAY) {
                return false;
            }
            addSeconds(base, periodSeconds());
            ++period;
            return true;
    }
}

void RecurrenceExpander::skipFailingUnit(int64_t& period, CICalendarDateTime& base) const {
    int64_t unit = SECONDS_PER_DAY;
    if (!datePasses(base)) {
        unit = SECONDS_PER_DAY;
    } else if (!rule_.byHour.empty() && !contains(rule_.byHour, base.hours)) {
        unit = SECONDS_PER_HOUR;
    } else {
        unit = SECONDS_PER_MINUTE;
    }
    const int64_t left = unit - secondsOfDay(base) % unit;
    const int64_t steps = (left + periodSeconds() - 1) / periodSeconds();
    addSeconds(base, steps * periodSeconds());
    period += steps;
}

CICalendarDateTime RecurrenceExpander::lowerBound(const CICalendarDateTime& base) const {
    CICalendarDateTime bound(base);
    switch (rule_.frequency) {
        case CICalendarRecurrence::SECONDLY:
            break;
        case CICalendarRecurrence::MINUTELY:
            bound.seconds = 0;
            break;
        case CICalendarRecurrence::HOURLY:
            bound.minutes = 0;
            bound.seconds = 0;
            break;
        case CICalendarRecurrence::DAILY:
            clearTime(bound);
            break;
        case CICalendarRecurrence::WEEKLY:
            addDays(bound, -(DAYS_PER_WEEK - 1));
            clearTime(bound);
            break;
        case CICalendarRecurrence::MONTHLY:
            bound.day = 1;
            clearTime(bound);
            break;
        default:
            bound.month = 1;
            bound.day = 1;
            clearTime(bound);
            if (!rule_.byWeekNo.empty()) {
                addDays(bound, -DAYS_PER_WEEK);
            }
            break;
    }
    bound.posixValid = false;
    return bound;
}

bool RecurrenceExpander::datePasses(const CICalendarDateTime& base) const {
    return (rule_.byMonth.empty() || contains(rule_.byMonth, base.month)) &&
           passesWeekNumber(base, rule_.byWeekNo) &&
           (rule_.byMonthDay.empty() ||
            std::any_of(rule_.byMonthDay.begin(), rule_.byMonthDay.end(),
                        [&base](int32_t n) { return base.isMonthDay(n); })) &&
           passesDayInMonth(base, rule_.byDay);
}

void RecurrenceExpander::build(const CICalendarDateTime& base, Candidates& candidates) const {
    candidates.assign(1, base);
    const CICalendarRecurrence& r = rule_;
    switch (r.frequency) {
        case CICalendarRecurrence::WEEKLY:
            // The week's days first, so that BYMONTH and BYWEEKNO judge the days
            // themselves rather than the day the week was reached from.
            if (!r.byDay.empty()) {
                expandDayInWeek(candidates, r.byDay, r.weekStart);
            }
            limitField(candidates, r.byMonth, &CICalendarDateTime::month);
            limitWeekNumber(candidates, r.byWeekNo);
            break;
        case CICalendarRecurrence::MONTHLY:
            limitField(candidates, r.byMonth, &CICalendarDateTime::month);
            if (!r.byMonthDay.empty()) {
                expandMonthDay(candidates, r.byMonthDay);
            }
            if (!r.byDay.empty()) {
                if (!r.byMonthDay.empty() || !r.byYearDay.empty()) {
                    limitDayInMonth(candidates, r.byDay);
                } else {
                    expandOrdinalDays(candidates, r.byDay, false);
                }
            }
            break;
        case CICalendarRecurrence::YEARLY:
            expandField(candidates, r.byMonth, &CICalendarDateTime::month);
            if (!r.byWeekNo.empty()) {
                expandWeekNumber(candidates, r.byWeekNo);
            }
            if (!r.byYearDay.empty()) {
                expandYearDay(candidates, r.byYearDay);
            }
            if (!r.byMonthDay.empty()) {
                // Days of the month in a year without months named are in every month.
                if (r.byMonth.empty() && r.byWeekNo.empty() && r.byYearDay.empty()) {
                    expandAllMonths(candidates);
                }
                expandMonthDay(candidates, r.byMonthDay);
            }
            if (!r.byDay.empty()) {
                if (!r.byYearDay.empty() || !r.byMonthDay.empty()) {
                    if (r.byMonth.empty()) {
                        limitDayInYear(candidates, r.byDay);
                    } else {
                        limitDayInMonth(candidates, r.byDay);
                    }
                } else if (!r.byWeekNo.empty()) {
                    expandDayInWeek(candidates, r.byDay, r.weekStart);
                } else if (r.byMonth.empty()) {
                    expandOrdinalDays(candidates, r.byDay, true);
                } else {
                    expandOrdinalDays(candidates, r.byDay, false);
                }
            }
            break;
        default:
            // The date was judged by datePasses; the time parts below the
            // frequency limit, those above it expand.
            if (r.frequency == CICalendarRecurrence::DAILY) {
                expandField(candidates, r.byHour, &CICalendarDateTime::hours);
            } else {
                limitField(candidates, r.byHour, &CICalendarDateTime::hours);
            }
            if (r.frequency >= CICalendarRecurrence::HOURLY) {
                expandField(candidates, r.byMinute, &CICalendarDateTime::minutes);
            } else {
                limitField(candidates, r.byMinute, &CICalendarDateTime::minutes);
            }
            if (r.frequency >= CICalendarRecurrence::MINUTELY) {
                expandField(candidates, r.bySecond, &CICalendarDateTime::seconds);
            } else {
                limitField(candidates, r.bySecond, &CICalendarDateTime::seconds);
            }
            break;
    }
    if (r.frequency >= CICalendarRecurrence::WEEKLY) {
        expandField(candidates, r.byHour, &CICalendarDateTime::hours);
        expandField(candidates, r.byMinute, &CICalendarDateTime::minutes);
        expandField(candidates, r.bySecond, &CICalendarDateTime::seconds);
    }
    keepIf(candidates, exists);
    sortUnique(candidates);
    applySetPositions(candidates, r.bySetPos);
}

RecurrenceExpander::Result RecurrenceExpander::run(const CICalendarDateTime& from,
                                                   const CICalendarDateTime& to,
                                                   std::vector<CICalendarDateTime>& out) {
    out.clear();
    Result result;
    const auto keep = [&out, &result](const CICalendarDateTime& instance) {
        if (out.size() >= CICalendarRecurrence::MAX_INSTANCES) {
            result.cut = true;
            result.coveredEnd = instance;
            return false;
        }
        out.push_back(instance);
        return true;
    };
    if (!before(start_, from) && before(start_, to)) {
        keep(start_);
    }
    int64_t counter = 1;
    if ((rule_.hasCount && counter >= rule_.count) || selectsNothing(rule_.byMonth, 1, 12) ||
        selectsNothing(rule_.byHour, 0, 23) || selectsNothing(rule_.byMinute, 0, 59) ||
        selectsNothing(rule_.bySecond, 0, 59)) {
        result.complete = true;
        return result;
    }

    int64_t period = firstPeriod(from);
    CICalendarDateTime base = periodBase(period);
    Candidates candidates;
    for (;;) {
        const CICalendarDateTime bound = lowerBound(base);
        if (!before(bound, to)) {
            return result;
        }
        if (rule_.hasUntil && before(rule_.until, bound)) {
            result.complete = true;
            return result;
        }
        if (rule_.frequency <= CICalendarRecurrence::DAILY && !datePasses(base)) {
            if (isSubDaily()) {
                skipFailingUnit(period, base);
            } else if (!advance(period, base)) {
                return result;
            }
            continue;
        }
        if (isSubDaily() &&
            ((!rule_.byHour.empty() && !contains(rule_.byHour, base.hours)) ||
             (rule_.frequency == CICalendarRecurrence::SECONDLY && !rule_.byMinute.empty() &&
              !contains(rule_.byMinute, base.minutes)))) {
            skipFailingUnit(period, base);
            continue;
        }
        build(base, candidates);
        for (const CICalendarDateTime& candidate : candidates) {
            if (before(candidate, start_)) {
                continue;
            }
            if (!before(candidate, to)) {
                return result;
            }
            if (rule_.hasUntil && before(rule_.until, candidate)) {
                result.complete = true;
                return result;
            }
            if (candidate.compare(start_) == 0) {
                continue;
            }
            if (!before(candidate, from) && !keep(candidate)) {
                return result;
            }
            if (rule_.hasCount && ++counter >= rule_.count) {
                result.complete = true;
                return result;
            }
        }
        if (!advance(period, base)) {
            return result;
        }
    }
}

}  // namespace detail
}  // namespace iCal
