/*
 * Expands one recurrence rule from its start into the instances within [from, to). run begins at a
 * period near from, tests each period's earliest possible moment against the range end and UNTIL,
 * and charges a budget step per period. For daily and finer frequencies it skips refused periods
 * without building them; otherwise it builds the period's candidates by expanding or limiting with
 * the BYxxx parts, then drops impossible dates, sorts and applies BYSETPOS. Answer keeps
 * candidates and counts COUNT. Every growth of the candidate list is charged to the budget first,
 * and a refusal cuts the answer.
 */
#include "ical/detail/RecurrenceExpander.h"

#include <algorithm>
#include <cstdlib>

#include "ical/detail/InstanceOrder.h"
#include "runtime/CalendarTables.h"

namespace iCal {
namespace detail {

namespace {

// A period step beyond this many days (some 27,000 years) leaves every range.
constexpr int64_t MAX_STEP_DAYS = 10000000;
// Years beyond which a monthly or yearly period is never in a range.
constexpr int64_t MAX_YEAR_DISTANCE = 1000000;
// Ordinal weekdays tried for an every-weekday BYDAY entry in a month and a year.
constexpr int32_t WEEKS_IN_MONTH = 5;
// RFC 5545 lets a yearly BYDAY ordinal reach 53, which is why every-weekday entries try 1 to 53.
constexpr int32_t WEEKS_IN_YEAR = 53;
// The largest month day, year day, week number and BYDAY ordinal that can select a day.
constexpr int32_t MAX_MONTH_DAY = 31;
constexpr int32_t MAX_YEAR_DAY = 366;
constexpr int32_t MAX_WEEK = 53;

int64_t secondsOfDay(const CICalendarDateTime& t) {
    // The seconds since midnight of the fields: 01:02:03 gives 3723.
    return t.hours * SECONDS_PER_HOUR + t.minutes * SECONDS_PER_MINUTE + t.seconds;
}

// Seconds since 1970-01-01 00:00:00 of the fields as they stand, zone ignored.
int64_t wallSeconds(const CICalendarDateTime& t) {
    // The wall clock, used for sub-daily period counts so that a zone's offset changes do not
    // shift them.
    return static_cast<int64_t>(t.getDaysSinceEpoch()) * SECONDS_PER_DAY + secondsOfDay(t);
}

// REQUIRES: |delta| below MAX_STEP_DAYS days.
void addSeconds(CICalendarDateTime& t, int64_t delta) {
    // Splits delta into whole days and leftover seconds and leaves normalize to carry them: 90000
    // adds one day and 3600 seconds.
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
    // The cached POSIX seconds no longer match the fields, so the flag forces them to be
    // recomputed.
    t.posixValid = false;
}

template <typename Keep>
void keepIf(std::vector<CICalendarDateTime>& candidates, Keep keep) {
    // Erase-remove: the candidates kept stay in their order.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&keep](const CICalendarDateTime& c) { return !keep(c); }),
                     candidates.end());
}

bool contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether a BYxxx list of `values` leaves `value` out.
bool refusedBy(const std::vector<int32_t>& values, int32_t value) {
    // An empty list refuses nothing.
    return !values.empty() && !contains(values, value);
}

// The values of `values` that lie in [low, high] (0 left out when `withoutZero`), each once.
std::vector<int32_t> cleaned(const std::vector<int32_t>& values, int32_t low, int32_t high,
                             bool withoutZero, bool& selectsNothing) {
    std::vector<int32_t> result;
    for (const int32_t v : values) {
        // Out-of-range values and repeats are dropped: BYHOUR=25,9,9 gives {9}.
        if (v >= low && v <= high && !(withoutZero && v == 0) && !contains(result, v)) {
            result.push_back(v);
        }
    }
    // A list whose every value was out of range (BYHOUR=25) means the rule can select no date;
    // once set, the flag stays set.
    selectsNothing = selectsNothing || (!values.empty() && result.empty());
    return result;
}

// A date-time that the calendar holds: a month 1 to 12, a day of that month, a time of day.
bool exists(const CICalendarDateTime& t) {
    // Drops candidates that expansion made impossible, such as February 30 from a monthly base
    // that keeps day 31.
    return t.month >= 1 && t.month <= MONTHS_PER_YEAR && t.day >= 1 &&
           t.day <= getDaysInMonth(t.month, t.year) && t.hours >= 0 && t.hours < 24 &&
           t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 && t.seconds < 60;
}

// Field by field, so that the order is total whatever the zones hold.
bool fieldsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    const int32_t x[] = {a.year, a.month, a.day, a.hours, a.minutes, a.seconds};
    const int32_t y[] = {b.year, b.month, b.day, b.hours, b.minutes, b.seconds};
    // Lexicographic on the raw fields, a strict weak order that std::sort needs and compare across
    // zones need not give.
    return std::lexicographical_compare(x, x + 6, y, y + 6);
}

void sortUnique(std::vector<CICalendarDateTime>& items) {
    if (items.size() < 2) {
        return;
    }
    std::sort(items.begin(), items.end(), fieldsBefore);
    // Only neighbours in field order are tested, so values equal by compare but apart in field
    // order both stay.
    items.erase(std::unique(items.begin(), items.end(),
                            [](const CICalendarDateTime& kept, const CICalendarDateTime& next) {
                                return kept.compare(next) == 0;
                            }),
                items.end());
}

// Whether the day with index `index` (0 for January 1) of `year` lies in week `n`
// (negative: counted back from the last week) of the year its week belongs to.
bool dayInWeek(int32_t year, int32_t index, int32_t n, int32_t weekStart) {
    const WeekOfYear week = getWeekOfYear(year, index, weekStart);
    // A negative n counts from the last week of the year the day's week belongs to: with 52 weeks,
    // n = -1 means week 52.
    return n > 0 ? week.week == n : week.week == getWeeksInYear(week.year, weekStart) + n + 1;
}

bool isInWeek(const CICalendarDateTime& c, int32_t n, int32_t weekStart) {
    return dayInWeek(c.year, c.getYearDay() - 1, n, weekStart);
}

bool isYearDay(const CICalendarDateTime& c, int32_t n) {
    // With n = -1 in a 365-day year, day 365 matches; n = 0 matches no day.
    return n > 0 ? c.getYearDay() == n : n < 0 && c.getYearDay() == getDaysInYear(c.year) + n + 1;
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
            // The field is chosen by a pointer to member, so one routine serves months, hours,
            // minutes and seconds.
            expanded.back().*field = value;
            expanded.back().posixValid = false;
        }
    }
    // The list grows by the number of values, as charged by the caller before the call.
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

bool passesWeekNumber(const CICalendarDateTime& c, const std::vector<int32_t>& values,
                      int32_t weekStart) {
    // A candidate passes when it lies in any week named.
    return values.empty() || std::any_of(values.begin(), values.end(), [&c, weekStart](int32_t n) {
               return isInWeek(c, n, weekStart);
           });
}

bool passesDayInMonth(const CICalendarDateTime& c,
                      const std::vector<CICalendarRecurrence::WeekdayNum>& entries) {
    return entries.empty() || std::any_of(entries.begin(), entries.end(),
                                          [&c](const CICalendarRecurrence::WeekdayNum& e) {
                                              // The pair's first item is the ordinal (0 for every
                                              // such weekday) and the second the weekday.
                                              return c.isDayOfWeekInMonth(e.first, e.second);
                                          });
}

void limitWeekNumber(std::vector<CICalendarDateTime>& candidates,
                     const std::vector<int32_t>& values, int32_t weekStart) {
    keepIf(candidates, [&values, weekStart](const CICalendarDateTime& c) {
        return passesWeekNumber(c, values, weekStart);
    });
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
    // An ordinal of 0 accepts every such weekday of the year.
    if (n == 0) {
        return true;
    }
    CICalendarDateTime moved(c);
    moved.setDayOfWeekInYear(n, weekday);
    // The candidate is that weekday only when moving to the n-th lands back on its own date; an
    // ordinal beyond the year lands elsewhere.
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

// The weekdays of the every-weekday entries; entries with an ordinal select nothing.
void limitWeekday(std::vector<CICalendarDateTime>& candidates,
                  const std::vector<CICalendarRecurrence::WeekdayNum>& entries) {
    keepIf(candidates, [&entries](const CICalendarDateTime& c) {
        return std::any_of(entries.begin(), entries.end(),
                           [&c](const CICalendarRecurrence::WeekdayNum& e) {
                               // Only the weekday is tested, so an entry like 2MO passes nothing
                               // here.
                               return e.first == 0 && c.getDayOfWeek() == e.second;
                           });
    });
}

// Each candidate replaced by the days of its year that lie in the weeks named: the
// year's own week n, and the days at the year's ends when the neighbouring year's week
// that holds them is the one named.
void expandWeeks(std::vector<CICalendarDateTime>& candidates, const std::vector<int32_t>& values,
                 int32_t weekStart) {
    std::vector<CICalendarDateTime> expanded;
    const auto addRange = [&expanded](const CICalendarDateTime& candidate, int32_t from,
                                      int32_t to) {
        // The index is 0-based within the year; a negative from is clipped to January 1.
        for (int32_t index = std::max(from, 0); index < to; ++index) {
            expanded.push_back(candidate);
            expanded.back().month = 1;
            expanded.back().day = index + 1;
            // normalize turns a day past the month into a later month: index 39 gives day 40 of
            // January, then February 9.
            expanded.back().normalize();
        }
    };
    for (const CICalendarDateTime& candidate : candidates) {
        const int32_t year = candidate.year;
        const int32_t length = getDaysInYear(year);
        // Days before first belong to the last week of the previous year, and days from ownEnd on
        // to week one of the next.
        const int32_t first = getWeekOneStart(year, weekStart);
        const int32_t weeks = getWeeksInYear(year, weekStart);
        const int32_t ownEnd = first + DAYS_PER_WEEK * weeks;
        for (const int32_t n : values) {
            // The leading days are tested once with the neighbouring year's numbering, since they
            // form one week there.
            if (first > 0 && dayInWeek(year, 0, n, weekStart)) {
                addRange(candidate, 0, first);
            }
            // A negative n counts from the end: with 52 weeks, -1 gives week 52.
            const int32_t own = n > 0 ? n : weeks + n + 1;
            if (own >= 1 && own <= weeks) {
                // The last own week may run past December 31; min clips it to this year's days.
                addRange(candidate, first + DAYS_PER_WEEK * (own - 1),
                         std::min(first + DAYS_PER_WEEK * own, length));
            }
            if (ownEnd < length && dayInWeek(year, ownEnd, n, weekStart)) {
                addRange(candidate, ownEnd, length);
            }
        }
    }
    candidates.swap(expanded);
}

void expandYearDay(std::vector<CICalendarDateTime>& candidates,
                   const std::vector<int32_t>& values) {
    std::vector<CICalendarDateTime> expanded;
    for (const CICalendarDateTime& candidate : candidates) {
        const int32_t length = getDaysInYear(candidate.year);
        for (const int32_t n : values) {
            // Days beyond the year are skipped: 366 or -366 in a 365-day year gives nothing.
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
            // Days beyond the month are skipped: 31 in April gives nothing, and -1 gives day 30.
            if (n > length || n < -length) {
                continue;
            }
            expanded.push_back(candidate);
            // A value of 0 keeps the candidate's own day.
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
        // An ordinal that overshoots moves out of the month or year and is dropped: a fifth Monday
        // in a month with four.
        if (moved.year == from.year && (inYear || moved.month == from.month)) {
            expanded.push_back(moved);
        }
    };
    // Every-weekday entries try each ordinal up to the most a month or year can hold; the ones
    // that overshoot fall out above.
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
        // Days from the week's start to the candidate, 0 to 6.
        const int32_t intoWeek = getDaysIntoWeek(candidate.getDayOfWeek(), weekStart);
        for (const CICalendarRecurrence::WeekdayNum& entry : entries) {
            if (entry.first != 0) {
                continue;
            }
            expanded.push_back(candidate);
            // Moves within the candidate's week, possibly backwards: a Wednesday with a Monday
            // week start and entry MO moves back two days.
            addDays(expanded.back(), getDaysIntoWeek(entry.second, weekStart) - intoWeek);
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
        // Positions count from 1 at the front and from -1 at the back, and those outside the list
        // are skipped: with 4 candidates, -1 takes index 3.
        if (p > 0 && p <= size) {
            taken.push_back(candidates[static_cast<std::size_t>(p - 1)]);
        } else if (p < 0 && -static_cast<int64_t>(p) <= size) {
            taken.push_back(candidates[static_cast<std::size_t>(size + p)]);
        }
    }
    // Positions may come in any order or pick the same candidate twice (1 and -4 of four), so the
    // taken ones are sorted and deduplicated again.
    sortUnique(taken);
    candidates.swap(taken);
}

}  // namespace

RecurrenceExpander::RecurrenceExpander(const CICalendarRecurrence& rule,
                                       const CICalendarDateTime& start, ExpansionBudget& budget)
    : rule_(rule),
      start_(start),
      budget_(budget),
      interval_(std::max(rule.interval, 1)),
      parts_(cleanParts(rule)) {}

RecurrenceExpander::Parts RecurrenceExpander::cleanParts(const CICalendarRecurrence& rule) {
    Parts parts;
    bool& nothing = parts.selectsNothing;
    parts.bySecond = cleaned(rule.bySecond, 0, 59, false, nothing);
    parts.byMinute = cleaned(rule.byMinute, 0, 59, false, nothing);
    parts.byHour = cleaned(rule.byHour, 0, 23, false, nothing);
    parts.byMonthDay = cleaned(rule.byMonthDay, -MAX_MONTH_DAY, MAX_MONTH_DAY, false, nothing);
    parts.byYearDay = cleaned(rule.byYearDay, -MAX_YEAR_DAY, MAX_YEAR_DAY, false, nothing);
    parts.byWeekNo = cleaned(rule.byWeekNo, -MAX_WEEK, MAX_WEEK, true, nothing);
    parts.byMonth = cleaned(rule.byMonth, 1, MONTHS_PER_YEAR, false, nothing);
    // BYSETPOS accepts any non-zero value; positions beyond the list are skipped later.
    parts.bySetPos = cleaned(rule.bySetPos, INT32_MIN, INT32_MAX, true, nothing);
    for (const WeekdayNum& entry : rule.byDay) {
        // The ordinal is widened before abs, so the lowest int32 cannot overflow; duplicate
        // entries are kept once.
        if (std::abs(static_cast<int64_t>(entry.first)) <= MAX_WEEK &&
            std::find(parts.byDay.begin(), parts.byDay.end(), entry) == parts.byDay.end()) {
            parts.byDay.push_back(entry);
        }
    }
    // Every BYDAY entry out of range means no date can be chosen.
    nothing = nothing || (!rule.byDay.empty() && parts.byDay.empty());
    return parts;
}

bool RecurrenceExpander::isSubDaily() const {
    // The frequencies below DAILY are the sub-daily ones.
    return rule_.frequency < CICalendarRecurrence::DAILY;
}

int64_t RecurrenceExpander::periodSeconds() const {
    // Indexed by the frequency itself, so this holds only for the sub-daily ones; only their code
    // paths call it.
    static const int64_t UNIT_SECONDS[] = {1, SECONDS_PER_MINUTE, SECONDS_PER_HOUR};
    return UNIT_SECONDS[rule_.frequency] * interval_;
}

int64_t RecurrenceExpander::firstPeriod(const CICalendarDateTime& from) const {
    // With COUNT every instance from the start must be counted, so no period is skipped; nor when
    // the range begins at or before the start.
    if (rule_.hasCount || !before(start_, from)) {
        return 0;
    }
    // from is taken into the start's zone, and for a date-only start to its midnight, so the
    // period counts use the start's own fields.
    CICalendarDateTime local = from.toTimezone(start_.timezone);
    if (start_.dateOnly) {
        clearTime(local);
    }
    const int64_t interval = interval_;
    int64_t period = 0;
    switch (rule_.frequency) {
        case CICalendarRecurrence::DAILY:
            // One period less than the quotient, clamped at 0, so no period whose candidates reach
            // from is skipped. Daily, interval 2, Jan 1 to Jan 10: 9 / 2 - 1 = 3, base Jan 7.
            period = (local.getDaysSinceEpoch() - start_.getDaysSinceEpoch()) / interval - 1;
            break;
        case CICalendarRecurrence::WEEKLY:
            period = (local.getDaysSinceEpoch() - start_.getDaysSinceEpoch()) /
                         (DAYS_PER_WEEK * interval) -
                     1;
            break;
        case CICalendarRecurrence::MONTHLY:
            period = (getMonthIndex(local.year, local.month) -
                      getMonthIndex(start_.year, start_.month)) /
                         interval -
                     1;
            break;
        case CICalendarRecurrence::YEARLY:
            // Whole years apart divided by the interval, again one period early.
            period = (static_cast<int64_t>(local.year) - start_.year) / interval - 1;
            break;
        default:
            // Sub-daily periods by the wall-clock seconds between from and the start.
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
            // Each base is the start moved by a whole number of periods, so bases keep the start's
            // time of day.
            addDays(base, steps);
            break;
        case CICalendarRecurrence::WEEKLY:
            addDays(base, steps * DAYS_PER_WEEK);
            break;
        case CICalendarRecurrence::MONTHLY: {
            // The start's day is kept even where the month lacks it; such a base
            // gives no candidate of its own.
            const YearMonth reached =
                getYearMonth(getMonthIndex(start_.year, start_.month) + steps);
            base.year = static_cast<int32_t>(reached.year);
            base.month = reached.month;
            base.posixValid = false;
            break;
        }
        case CICalendarRecurrence::YEARLY:
            // A start on February 29 gives a base that exists only in leap years.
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
            const int64_t days =
                static_cast<int64_t>(interval_) *
                (rule_.frequency == CICalendarRecurrence::WEEKLY ? DAYS_PER_WEEK : 1);
            // An interval this large puts the next period past every range, so the run stops there
            // without marking the answer complete.
            if (days > MAX_STEP_DAYS) {
                return false;
            }
            addDays(base, days);
            ++period;
            return true;
        }
        case CICalendarRecurrence::MONTHLY:
        case CICalendarRecurrence::YEARLY: {
            const int64_t stepsPerYear =
                rule_.frequency == CICalendarRecurrence::MONTHLY ? MONTHS_PER_YEAR : 1;
            // The years from the start to the next period: monthly, interval 6, period 3 gives 4 ×
            // 6 / 12 = 2.
            const int64_t years = (period + 1) * interval_ / stepsPerYear;
            if (years > MAX_YEAR_DISTANCE) {
                return false;
            }
            // The base is rebuilt from the start rather than stepped, so the start's day survives
            // months that lack it.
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

// Inline, as every period asks it.
inline bool RecurrenceExpander::refuses(const CICalendarDateTime& base) const {
    // Weekly and coarser periods are judged only as their candidates are built.
    if (rule_.frequency > CICalendarRecurrence::DAILY) {
        return false;
    }
    // For daily and finer frequencies a base whose date fails, or whose hour or minute a limiting
    // list leaves out, can give no candidate, so it is skipped unbuilt.
    return !datePasses(base) ||
           (isSubDaily() && (refusedBy(parts_.byHour, base.hours) ||
                             (rule_.frequency == CICalendarRecurrence::SECONDLY &&
                              refusedBy(parts_.byMinute, base.minutes))));
}

bool RecurrenceExpander::skipRefused(int64_t& period, CICalendarDateTime& base) const {
    if (!isSubDaily()) {
        return advance(period, base);
    }
    // Jumps to the first period at or after the next minute, hour or day boundary, whichever the
    // refusal needs. Minutely, interval 7, refused at 10:58 by BYHOUR: 120 seconds left to 11:00
    // is one 420-second step, to 11:05.
    int64_t unit = SECONDS_PER_MINUTE;
    if (!datePasses(base)) {
        unit = SECONDS_PER_DAY;
    } else if (refusedBy(parts_.byHour, base.hours)) {
        unit = SECONDS_PER_HOUR;
    }
    // left is between 1 and unit, so at least one period is taken and the loop moves on.
    const int64_t left = unit - secondsOfDay(base) % unit;
    const int64_t steps = (left + periodSeconds() - 1) / periodSeconds();
    addSeconds(base, steps * periodSeconds());
    period += steps;
    return true;
}

CICalendarDateTime RecurrenceExpander::lowerBound(const CICalendarDateTime& base) const {
    // The earliest moment any candidate of the period can have, tested against the range end and
    // UNTIL before the period is built.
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
            // Weekly candidates can lie up to six days before the base, since expandDayInWeek
            // moves within the base's week.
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
            break;
    }
    bound.posixValid = false;
    return bound;
}

bool RecurrenceExpander::datePasses(const CICalendarDateTime& base) const {
    const Parts& p = parts_;
    // The date tests a daily or finer period needs: BYMONTH, BYWEEKNO, BYMONTHDAY and BYDAY as a
    // day in its month.
    return (p.byMonth.empty() || contains(p.byMonth, base.month)) &&
           passesWeekNumber(base, p.byWeekNo, rule_.weekStart) &&
           (p.byMonthDay.empty() ||
            std::any_of(p.byMonthDay.begin(), p.byMonthDay.end(),
                        [&base](int32_t n) { return base.isMonthDay(n); })) &&
           passesDayInMonth(base, p.byDay);
}

bool RecurrenceExpander::grow(std::size_t size) {
    // Charges the budget for a candidate list of this size; false when it is spent.
    return budget_.build(size);
}

bool RecurrenceExpander::expandCharged(Candidates& candidates, const std::vector<int32_t>& values,
                                       int32_t CICalendarDateTime::*field) {
    if (values.empty()) {
        return true;
    }
    // The whole product is charged before expanding, so the budget refuses a large list before it
    // is built.
    if (!grow(candidates.size() * values.size())) {
        return false;
    }
    expandField(candidates, values, field);
    return true;
}

bool RecurrenceExpander::expandDaysCharged(Candidates& candidates, bool inYear) {
    // The most the expansion can produce: every entry tried for each possible ordinal.
    if (!grow(candidates.size() * parts_.byDay.size() *
              static_cast<std::size_t>(inYear ? WEEKS_IN_YEAR : WEEKS_IN_MONTH))) {
        return false;
    }
    expandOrdinalDays(candidates, parts_.byDay, inYear);
    return true;
}

bool RecurrenceExpander::applyTimeParts(Candidates& candidates) {
    const Parts& p = parts_;
    const int32_t frequency = rule_.frequency;
    // A list multiplies the candidates only when its unit is finer than the frequency; an empty
    // one counts as 1.
    const auto factor = [](const std::vector<int32_t>& values, bool expands) {
        return expands ? std::max<std::size_t>(values.size(), 1) : 1;
    };
    // Daily with BYHOUR=9,17 and BYMINUTE=0,30 gives 4 times as many candidates.
    const std::size_t times = factor(p.byHour, frequency >= CICalendarRecurrence::DAILY) *
                              factor(p.byMinute, frequency >= CICalendarRecurrence::HOURLY) *
                              factor(p.bySecond, frequency >= CICalendarRecurrence::MINUTELY);
    if (times > 1 && !grow(candidates.size() * times)) {
        return false;
    }
    const auto apply = [&candidates](const std::vector<int32_t>& values,
                                     int32_t CICalendarDateTime::*field, bool expands) {
        if (expands) {
            expandField(candidates, values, field);
        } else {
            limitField(candidates, values, field);
        }
    };
    // Units finer than the frequency expand, the others only limit: hourly limits BYHOUR and
    // expands minutes and seconds.
    apply(p.byHour, &CICalendarDateTime::hours, frequency >= CICalendarRecurrence::DAILY);
    apply(p.byMinute, &CICalendarDateTime::minutes, frequency >= CICalendarRecurrence::HOURLY);
    apply(p.bySecond, &CICalendarDateTime::seconds, frequency >= CICalendarRecurrence::MINUTELY);
    return true;
}

bool RecurrenceExpander::buildYearly(Candidates& candidates) {
    const Parts& p = parts_;
    // With BYWEEKNO the week days are produced first, and every other part only limits them.
    if (!p.byWeekNo.empty()) {
        // Every day of the weeks named, which the other parts then limit.
        if (!grow(candidates.size() * p.byWeekNo.size() * DAYS_PER_WEEK)) {
            return false;
        }
        expandWeeks(candidates, p.byWeekNo, rule_.weekStart);
        limitField(candidates, p.byMonth, &CICalendarDateTime::month);
        if (!p.byYearDay.empty()) {
            keepIf(candidates, [&p](const CICalendarDateTime& c) {
                return std::any_of(p.byYearDay.begin(), p.byYearDay.end(),
                                   [&c](int32_t n) { return isYearDay(c, n); });
            });
        }
        if (!p.byMonthDay.empty()) {
            keepIf(candidates, [&p](const CICalendarDateTime& c) {
                return std::any_of(p.byMonthDay.begin(), p.byMonthDay.end(),
                                   [&c](int32_t n) { return c.isMonthDay(n); });
            });
        }
        if (!p.byDay.empty()) {
            // With only BYDAY left, entries act as plain weekdays, and those with an ordinal
            // select nothing.
            if (p.byYearDay.empty() && p.byMonthDay.empty()) {
                limitWeekday(candidates, p.byDay);
            } else if (p.byMonth.empty()) {
                limitDayInYear(candidates, p.byDay);
            } else {
                limitDayInMonth(candidates, p.byDay);
            }
        }
        return true;
    }
    // Each BYMONTH value turns the base into a candidate in that month.
    if (!expandCharged(candidates, p.byMonth, &CICalendarDateTime::month)) {
        return false;
    }
    if (!p.byYearDay.empty()) {
        if (!grow(candidates.size() * p.byYearDay.size())) {
            return false;
        }
        expandYearDay(candidates, p.byYearDay);
    }
    if (!p.byMonthDay.empty()) {
        // Days of the month in a year without months named are in every month.
        const bool everyMonth = p.byMonth.empty() && p.byYearDay.empty();
        if (!grow(candidates.size() * p.byMonthDay.size() * (everyMonth ? MONTHS_PER_YEAR : 1))) {
            return false;
        }
        if (everyMonth) {
            expandAllMonths(candidates);
        }
        expandMonthDay(candidates, p.byMonthDay);
    }
    if (!p.byDay.empty()) {
        // Where days are already chosen, BYDAY only limits: by weekday within the year without
        // BYMONTH, else within the month.
        if (!p.byYearDay.empty() || !p.byMonthDay.empty()) {
            if (p.byMonth.empty()) {
                limitDayInYear(candidates, p.byDay);
            } else {
                limitDayInMonth(candidates, p.byDay);
            }
        } else if (!expandDaysCharged(candidates, p.byMonth.empty())) {
            return false;
        }
    }
    return true;
}

bool RecurrenceExpander::build(const CICalendarDateTime& base, Candidates& candidates) {
    // The base itself is the first candidate charged.
    if (!grow(1)) {
        return false;
    }
    candidates.assign(1, base);
    const Parts& p = parts_;
    switch (rule_.frequency) {
        case CICalendarRecurrence::WEEKLY:
            // The week's days first, so that BYMONTH and BYWEEKNO judge the days
            // themselves rather than the day the week was reached from.
            if (!p.byDay.empty()) {
                if (!grow(p.byDay.size())) {
                    return false;
                }
                expandDayInWeek(candidates, p.byDay, rule_.weekStart);
            }
            // Weekly rules never expand by BYMONTH or BYWEEKNO; they only drop days outside them.
            limitField(candidates, p.byMonth, &CICalendarDateTime::month);
            limitWeekNumber(candidates, p.byWeekNo, rule_.weekStart);
            break;
        case CICalendarRecurrence::MONTHLY:
            limitField(candidates, p.byMonth, &CICalendarDateTime::month);
            if (!p.byMonthDay.empty()) {
                if (!grow(candidates.size() * p.byMonthDay.size())) {
                    return false;
                }
                expandMonthDay(candidates, p.byMonthDay);
            }
            if (!p.byDay.empty()) {
                // BYDAY limits when BYMONTHDAY or BYYEARDAY is present; otherwise it produces the
                // n-th weekdays of the month.
                if (!p.byMonthDay.empty() || !p.byYearDay.empty()) {
                    limitDayInMonth(candidates, p.byDay);
                } else if (!expandDaysCharged(candidates, false)) {
                    return false;
                }
            }
            break;
        case CICalendarRecurrence::YEARLY:
            if (!buildYearly(candidates)) {
                return false;
            }
            break;
        default:
            // The date was judged by datePasses.
            break;
    }
    if (!applyTimeParts(candidates)) {
        return false;
    }
    // Drops dates expansion made impossible, such as February 30 or a 32nd day.
    keepIf(candidates, exists);
    // Sorted and deduplicated before BYSETPOS, since positions count in that order.
    sortUnique(candidates);
    applySetPositions(candidates, p.bySetPos);
    return true;
}

class RecurrenceExpander::Answer {
  public:
    // Builds the answer into `out`, which is cleared, and `result`; the expander, the
    // range, `out` and `result` must outlive it.
    Answer(const RecurrenceExpander& expander, const CICalendarDateTime& from,
           const CICalendarDateTime& to, std::vector<CICalendarDateTime>& out, Result& result)
        : expander_(expander), from_(from), to_(to), out_(out), result_(result) {
        out_.clear();
    }

    // Keeps the start when it lies in the range: false, the answer cut, when it does
    // not fit.
    bool keepStart() {
        // The start counts as an instance only inside [from, to).
        if (!before(expander_.start_, from_) && before(expander_.start_, to_)) {
            if (!keep(expander_.start_)) {
                return false;
            }
            startKept_ = true;
        }
        return true;
    }

    // Whether the rule ends with its start (COUNT 1, or a BYxxx list that selects
    // nothing): the answer is then complete.
    bool endsAtStart() {
        // counted_ begins at 1 for the start, so COUNT=1 is complete here.
        result_.complete = (expander_.rule_.hasCount && counted_ >= expander_.rule_.count) ||
                           expander_.parts_.selectsNothing;
        return result_.complete;
    }

    // Whether the run goes on to `moment`: before the range's end, and not past UNTIL
    // (the answer is then complete).
    bool reaches(const CICalendarDateTime& moment) {
        // The range is half-open: a moment equal to its end is out.
        if (!before(moment, to_)) {
            return false;
        }
        // UNTIL is inclusive: only a moment after it ends the run.
        if (expander_.rule_.hasUntil && before(expander_.rule_.until, moment)) {
            result_.complete = true;
            return false;
        }
        return true;
    }

    // Keeps the candidates of a period (sorted) that lie after the start and in the range,
    // each counted towards COUNT: false when the run ends among them.
    bool take(const Candidates& candidates) {
        for (const CICalendarDateTime& candidate : candidates) {
            // Candidates before the start are neither kept nor counted.
            if (before(candidate, expander_.start_)) {
                continue;
            }
            if (!reaches(candidate)) {
                return false;
            }
            // A candidate equal to the start was already kept and counted as the first instance.
            if (candidate.compare(expander_.start_) == 0) {
                continue;
            }
            // Instances before from are counted but not kept, so COUNT is honoured across the
            // skipped part.
            if (!before(candidate, from_) && !keep(candidate)) {
                return false;
            }
            if (expander_.rule_.hasCount && ++counted_ >= expander_.rule_.count) {
                result_.complete = true;
                return false;
            }
        }
        return true;
    }

    // Cuts the answer by the budget at the period whose lower bound is `bound`, and
    // answers the result. A period cut before it was built may begin at or before the
    // start; what it could add lies after the start, which is always the first instance.
    const Result& cutAt(const CICalendarDateTime& bound) {
        result_.cut = true;
        result_.budgetSpent = true;
        // Every instance before the bound has been answered.
        result_.coveredEnd = bound;
        // A start kept at or after the bound is still answered, so the covered end moves to just
        // after it: one day later for a date, one second for a date-time.
        if (startKept_ && !before(expander_.start_, bound)) {
            result_.coveredEnd = expander_.start_;
            result_.coveredEnd.offsetBy(expander_.start_.dateOnly
                                            ? CICalendarDateTime::OFFSET_DAYS
                                            : CICalendarDateTime::OFFSET_SECONDS,
                                        1);
        }
        return result_;
    }

  private:
    // Charges an instance to MAX_INSTANCES and the budget and keeps it: false, the answer
    // cut before it, when either is spent.
    bool keep(const CICalendarDateTime& instance) {
        // MAX_INSTANCES is tested first, so a full list does not charge the budget, and
        // budgetSpent is set only when the cap was not what stopped.
        if (out_.size() >= CICalendarRecurrence::MAX_INSTANCES || !expander_.budget_.keep()) {
            result_.cut = true;
            result_.budgetSpent = out_.size() < CICalendarRecurrence::MAX_INSTANCES;
            // The covered end is the first instance not kept.
            result_.coveredEnd = instance;
            return false;
        }
        out_.push_back(instance);
        return true;
    }

    const RecurrenceExpander& expander_;
    const CICalendarDateTime& from_;
    const CICalendarDateTime& to_;
    std::vector<CICalendarDateTime>& out_;
    Result& result_;
    bool startKept_ = false;
    // The instances counted towards COUNT, the start first.
    int64_t counted_ = 1;
};

RecurrenceExpander::Result RecurrenceExpander::run(const CICalendarDateTime& from,
                                                   const CICalendarDateTime& to,
                                                   std::vector<CICalendarDateTime>& out) {
    Result result;
    Answer answer(*this, from, to, out, result);
    // A start that does not fit cuts the answer; a rule ending at its start is complete.
    if (!answer.keepStart() || answer.endsAtStart()) {
        return result;
    }
    int64_t period = firstPeriod(from);
    CICalendarDateTime base = periodBase(period);
    Candidates candidates;
    for (;;) {
        // A period that begins at or past the range end, or after UNTIL, ends the run.
        const CICalendarDateTime bound = lowerBound(base);
        if (!answer.reaches(bound)) {
            return result;
        }
        // One budget step per period, refused or built.
        if (!budget_.step()) {
            return answer.cutAt(bound);
        }
        // A refused period moves on without a build or a take.
        if (refuses(base)) {
            if (!skipRefused(period, base)) {
                // Only a non-sub-daily advance can fail here, and the answer then ends neither cut
                // nor complete.
                return result;
            }
            continue;
        }
        if (!build(base, candidates)) {
            return answer.cutAt(bound);
        }
        // take stops at the range end, UNTIL, COUNT or a spent budget; advance stops when the next
        // period lies beyond every range.
        if (!answer.take(candidates) || !advance(period, base)) {
            return result;
        }
    }
}

}  // namespace detail
}  // namespace iCal
