/*
 * Parses and writes RRULE text, compares rules, estimates how many instances a rule can give in a
 * year, and expands instances from a start through a cache kept between calls. parse resets the
 * rule and reads FREQ first; a rule whose first part is not a known FREQ becomes invalid, keeps
 * its text for generate and expands to its start alone. expand reuses the cache while the start's
 * fields match, widens it to one span when asked for more, charges the budget, and reports a cut
 * moment when it cannot answer fully. truncateBefore rewrites COUNT or UNTIL so the rule ends
 * before a moment, and every edit clears the cache.
 */
#include "ical/CICalendarRecurrence.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "ical/CText.h"
#include "ical/ExpansionBudget.h"
#include "ical/detail/InstanceOrder.h"
#include "ical/detail/RecurrenceExpander.h"
#include "runtime/Logger.h"

namespace iCal {

namespace {

// Indexed by frequency code, as parse stores the index it finds and frequencyName reads it back;
// the null entry ends the list for indexOfWord.
const char* const FREQUENCY_NAMES[] = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY",
                                       "WEEKLY",   "MONTHLY",  "YEARLY", nullptr};
// Indexed by weekday code, from SU at 0 to SA at 6, so MO is 1 and FR is 5.
const char* const WEEKDAY_NAMES[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA", nullptr};

enum Part {
    PART_UNTIL,
    PART_COUNT,
    PART_INTERVAL,
    PART_BYSECOND,
    PART_BYMINUTE,
    PART_BYHOUR,
    PART_BYDAY,
    PART_BYMONTHDAY,
    PART_BYYEARDAY,
    PART_BYWEEKNO,
    PART_BYMONTH,
    PART_BYSETPOS,
    PART_WKST,
};
const char* const PART_KEYWORDS[] = {
    "UNTIL=",      "COUNT=",     "INTERVAL=", "BYSECOND=", "BYMINUTE=", "BYHOUR=", "BYDAY=",
    "BYMONTHDAY=", "BYYEARDAY=", "BYWEEKNO=", "BYMONTH=",  "BYSETPOS=", "WKST=",   nullptr};
const char* const FREQ_KEYWORD = "FREQ=";
const char* const PART_SEPARATOR = ";";

const char* frequencyName(int32_t frequency) {
    return frequency >= 0 && frequency <= CICalendarRecurrence::YEARLY
               ? FREQUENCY_NAMES[frequency]
               : FREQUENCY_NAMES[CICalendarRecurrence::YEARLY];
}

const char* weekdayName(int32_t weekday) {
    return weekday >= 0 && weekday <= CICalendarRecurrence::SATURDAY ? WEEKDAY_NAMES[weekday] : "";
}

// An optional sign and decimal digits at `p`, which moves past them; no digits
// read as 0. False, with `p` past the digits, when the value leaves 32 bits.
bool readInteger(const char*& p, int32_t& value) {
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t magnitude = 0;
    bool overflow = false;
    for (; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) {
            overflow = true;
            magnitude = static_cast<int64_t>(INT32_MAX) + 1;
        }
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (overflow || signedValue > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(signedValue);
    return true;
}

// COUNT and INTERVAL: at least 1; an overflowing value is the largest one.
int32_t readPositive(const char* text) {
    int32_t value = 0;
    const bool negative = *text == '-';
    if (!readInteger(text, value)) {
        value = negative ? 0 : INT32_MAX;
    }
    return value <= 0 ? 1 : value;
}

// Reads values while each is followed by a comma; an overflowing value ends the list without being
// added, and the values before it stay.
void readIntegerList(const char* p, std::vector<int32_t>& list) {
    for (;;) {
        int32_t value = 0;
        if (!readInteger(p, value)) {
            return;
        }
        list.push_back(value);
        if (*p != ',') {
            return;
        }
        ++p;
    }
}

// Each entry is an optional ordinal and a two-byte day name: 2MO,-1FR gives (2, 1) and (-1, 5); an
// unknown name or an overflowing ordinal ends the list, keeping the entries before it.
void readWeekdayList(const char* p, std::vector<CICalendarRecurrence::WeekdayNum>& list) {
    for (;;) {
        int32_t ordinal = 0;
        if ((*p == '+' || *p == '-' || std::isdigit(static_cast<unsigned char>(*p)) != 0) &&
            !readInteger(p, ordinal)) {
            return;
        }
        int32_t weekday = -1;
        for (int32_t d = 0; d <= CICalendarRecurrence::SATURDAY && p[0] != '\0'; ++d) {
            if (compareNoCaseN(p, WEEKDAY_NAMES[d], 2) == 0) {
                weekday = d;
                break;
            }
        }
        if (weekday < 0) {
            return;
        }
        list.emplace_back(ordinal, weekday);
        p += 2;
        if (*p != ',') {
            return;
        }
        ++p;
    }
}

// Takes copies so sorting leaves the rule's lists in their written order; equal means the same
// values the same number of times, in any order.
template <typename T>
bool sameValues(std::vector<T> a, std::vector<T> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// An empty list writes nothing; otherwise a separator, the keyword and the values joined by
// commas, as in ;BYHOUR=9,17.
void writeList(std::ostream& os, const char* keyword, const std::vector<int32_t>& list) {
    if (list.empty()) {
        return;
    }
    os << PART_SEPARATOR << keyword;
    for (std::size_t i = 0; i < list.size(); ++i) {
        os << (i == 0 ? "" : ",") << list[i];
    }
}

using detail::before;

// The distinct values of a list that lie in [low, high].
int64_t distinctIn(const std::vector<int32_t>& values, int32_t low, int32_t high) {
    std::vector<int32_t> seen;
    for (const int32_t v : values) {
        if (v >= low && v <= high && std::find(seen.begin(), seen.end(), v) == seen.end()) {
            seen.push_back(v);
        }
    }
    return static_cast<int64_t>(seen.size());
}

// The distinct values of a list that lie in [low, high]; 1 for an empty list.
int64_t choicesIn(const std::vector<int32_t>& values, int32_t low, int32_t high) {
    return values.empty() ? 1 : distinctIn(values, low, high);
}

// The days the BYDAY entries can give in one month, one year or one week.
int64_t weekdayChoices(const std::vector<CICalendarRecurrence::WeekdayNum>& entries,
                       int64_t perEveryWeekday, bool ordinalsCount) {
    std::vector<CICalendarRecurrence::WeekdayNum> seen;
    int64_t days = 0;
    for (const CICalendarRecurrence::WeekdayNum& entry : entries) {
        if (std::find(seen.begin(), seen.end(), entry) != seen.end()) {
            continue;
        }
        seen.push_back(entry);
        days += entry.first == 0 ? perEveryWeekday : (ordinalsCount ? 1 : 0);
    }
    return days;
}

// The same start for the cache: the same fields, kind and zone.
bool sameStart(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hours == b.hours &&
           a.minutes == b.minutes && a.seconds == b.seconds && a.dateOnly == b.dateOnly &&
           a.timezone.utc == b.timezone.utc && a.timezone.tzid == b.timezone.tzid;
}

// `t` as an UNTIL of a rule from `start` must be written: a date for a date-only start,
// UTC for a start in UTC or in a named zone, a floating date-time for a floating one.
CICalendarDateTime asUntil(const CICalendarDateTime& start, const CICalendarDateTime& t) {
    CICalendarTimezone zone = start.timezone;
    if (!start.dateOnly && !zone.tzid.empty()) {
        zone.utc = true;
        zone.tzid.clear();
    }
    CICalendarDateTime until = t.toTimezone(zone);
    until.timezone = zone;
    until.dateOnly = start.dateOnly;
    until.normalize();
    return until;
}

// The last moment before `limit` in the kind and zone of an UNTIL of a rule from `start`:
// a second earlier, or the day before for a date-only start.
CICalendarDateTime justBefore(const CICalendarDateTime& start, const CICalendarDateTime& limit) {
    CICalendarDateTime moment = asUntil(start, limit);
    if (start.dateOnly) {
        moment.day -= 1;
    } else {
        moment.seconds -= 1;
    }
    moment.normalize();
    return moment;
}

}  // namespace

CICalendarRecurrence::CICalendarRecurrence()
    : frequency(YEARLY),
      hasUntil(false),
      hasCount(false),
      count(0),
      interval(1),
      weekStart(MONDAY),
      valid_(true),
      cacheValid_(false),
      cacheComplete_(false),
      cacheCut_(false),
      cacheLimitCut_(false),
      limitLogged_(false) {}

CICalendarRecurrence::~CICalendarRecurrence() = default;

// Also forgets the saved invalid text, re-arms the one-time limit warning and drops the cache, so
// a parse starts from a default rule.
void CICalendarRecurrence::reset() {
    frequency = YEARLY;
    hasUntil = false;
    hasCount = false;
    count = 0;
    interval = 1;
    bySecond.clear();
    byMinute.clear();
    byHour.clear();
    byDay.clear();
    byMonthDay.clear();
    byYearDay.clear();
    byWeekNo.clear();
    byMonth.clear();
    bySetPos.clear();
    weekStart = MONDAY;
    valid_ = true;
    originalText_.clear();
    limitLogged_ = false;
    clearCache();
}

// The text is copied into a NUL-terminated buffer that copyToken walks through by advancing
// cursor.
void CICalendarRecurrence::parse(const std::string& text) {
    reset();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    char* cursor = buffer.data();

    CTextPtr token = copyToken(cursor, PART_SEPARATOR);
    // Only a first part of FREQ= with a known frequency makes the rule valid; anything else keeps
    // the whole text for generate and equals.
    const int32_t freq =
        token != nullptr &&
                compareNoCaseN(token.get(), FREQ_KEYWORD, std::strlen(FREQ_KEYWORD)) == 0
            ? indexOfWord(token.get() + std::strlen(FREQ_KEYWORD), FREQUENCY_NAMES, -1)
            : -1;
    if (freq < 0) {
        valid_ = false;
        originalText_ = text;
        return;
    }
    frequency = freq;

    // UNTIL and COUNT exclude each other, and a repeated BY list, an unknown part or an unknown
    // WKST also end parsing; the parts read before stay and the rule stays valid:
    // FREQ=DAILY;COUNT=5;UNTIL=x;BYHOUR=9 reads as daily, COUNT 5, no BYHOUR.
    bool untilRead = false;
    bool countRead = false;
    while (*cursor != '\0') {
        if (*cursor == ';') {
            ++cursor;
        }
        token = copyToken(cursor, PART_SEPARATOR);
        if (token == nullptr) {
            return;
        }
        const int32_t part = indexOfPrefix(token.get(), PART_KEYWORDS, -1);
        if (part < 0) {
            return;
        }
        // The matched keyword ends in '=', so strchr finds it and the value is the rest of the
        // token.
        const char* value = std::strchr(token.get(), '=') + 1;
        std::vector<int32_t>* list = nullptr;
        switch (part) {
            case PART_UNTIL:
                if (countRead) {
                    return;
                }
                untilRead = true;
                hasUntil = true;
                until.parse(value);
                continue;
            case PART_COUNT:
                if (untilRead) {
                    return;
                }
                countRead = true;
                hasCount = true;
                count = readPositive(value);
                continue;
            case PART_INTERVAL:
                interval = readPositive(value);
                continue;
            case PART_BYDAY:
                if (!byDay.empty()) {
                    return;
                }
                readWeekdayList(value, byDay);
                continue;
            case PART_WKST: {
                const int32_t day = indexOfWord(value, WEEKDAY_NAMES, -1);
                if (day < 0) {
                    return;
                }
                weekStart = day;
                continue;
            }
            case PART_BYSECOND:
                list = &bySecond;
                break;
            case PART_BYMINUTE:
                list = &byMinute;
                break;
            case PART_BYHOUR:
                list = &byHour;
                break;
            case PART_BYMONTHDAY:
                list = &byMonthDay;
                break;
            case PART_BYYEARDAY:
                list = &byYearDay;
                break;
            case PART_BYWEEKNO:
                list = &byWeekNo;
                break;
            case PART_BYMONTH:
                list = &byMonth;
                break;
            default:
                list = &bySetPos;
                break;
        }
        if (!list->empty()) {
            return;
        }
        readIntegerList(value, *list);
    }
}

// Parts are written in one fixed order, COUNT wins over UNTIL and INTERVAL 1 is left out, so
// FREQ=WEEKLY;INTERVAL=1;BYDAY=TU is written FREQ=WEEKLY;BYDAY=TU; an invalid rule writes its
// saved text unchanged.
void CICalendarRecurrence::generate(std::ostream& os) const {
    if (!valid_) {
        os << originalText_;
        return;
    }
    os << FREQ_KEYWORD << frequencyName(frequency);
    if (hasCount) {
        os << PART_SEPARATOR << PART_KEYWORDS[PART_COUNT] << count;
    } else if (hasUntil) {
        os << PART_SEPARATOR << PART_KEYWORDS[PART_UNTIL];
        until.generate(os);
    }
    if (interval > 1) {
        os << PART_SEPARATOR << PART_KEYWORDS[PART_INTERVAL] << interval;
    }
    writeList(os, PART_KEYWORDS[PART_BYSECOND], bySecond);
    writeList(os, PART_KEYWORDS[PART_BYMINUTE], byMinute);
    writeList(os, PART_KEYWORDS[PART_BYHOUR], byHour);
    if (!byDay.empty()) {
        os << PART_SEPARATOR << PART_KEYWORDS[PART_BYDAY];
        for (std::size_t i = 0; i < byDay.size(); ++i) {
            os << (i == 0 ? "" : ",");
            // Ordinal 0 means every such weekday and writes the name alone: (0, 2) gives TU, (-1,
            // 5) gives -1FR.
            if (byDay[i].first != 0) {
                os << byDay[i].first;
            }
            os << weekdayName(byDay[i].second);
        }
    }
    writeList(os, PART_KEYWORDS[PART_BYMONTHDAY], byMonthDay);
    writeList(os, PART_KEYWORDS[PART_BYYEARDAY], byYearDay);
    writeList(os, PART_KEYWORDS[PART_BYWEEKNO], byWeekNo);
    writeList(os, PART_KEYWORDS[PART_BYMONTH], byMonth);
    writeList(os, PART_KEYWORDS[PART_BYSETPOS], bySetPos);
    if (weekStart != MONDAY) {
        os << PART_SEPARATOR << PART_KEYWORDS[PART_WKST] << weekdayName(weekStart);
    }
}

std::string CICalendarRecurrence::getText() const {
    std::ostringstream os;
    generate(os);
    return os.str();
}

// Invalid rules compare by their saved text; valid ones compare every BY list as a multiset, so
// BYDAY=MO,WE equals BYDAY=WE,MO.
bool CICalendarRecurrence::equals(const CICalendarRecurrence& other) const {
    if (valid_ != other.valid_) {
        return false;
    }
    if (!valid_) {
        return originalText_ == other.originalText_;
    }
    return frequency == other.frequency && count == other.count && hasUntil == other.hasUntil &&
           until.compare(other.until) == 0 && interval == other.interval &&
           sameValues(bySecond, other.bySecond) && sameValues(byMinute, other.byMinute) &&
           sameValues(byHour, other.byHour) && sameValues(byDay, other.byDay) &&
           sameValues(byMonthDay, other.byMonthDay) && sameValues(byYearDay, other.byYearDay) &&
           sameValues(byWeekNo, other.byWeekNo) && sameValues(byMonth, other.byMonth) &&
           sameValues(bySetPos, other.bySetPos) && weekStart == other.weekStart;
}

bool CICalendarRecurrence::hasNoByParts() const {
    return bySecond.empty() && byMinute.empty() && byHour.empty() && byDay.empty() &&
           byMonthDay.empty() && byYearDay.empty() && byWeekNo.empty() && byMonth.empty() &&
           bySetPos.empty();
}

// Basic means no BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY or BYWEEKNO, month days in 1..31 or -7..-1,
// every BYDAY entry sharing one ordinal in -2..4, and BYSETPOS absent or a single 1 or -1:
// BYDAY=2MO,2WE is basic, BYDAY=1MO,2WE is not.
bool CICalendarRecurrence::isBasicPattern() const {
    if (!valid_ || !bySecond.empty() || !byMinute.empty() || !byHour.empty() ||
        !byYearDay.empty() || !byWeekNo.empty()) {
        return false;
    }
    const bool monthDaysBasic = std::all_of(byMonthDay.begin(), byMonthDay.end(), [](int32_t d) {
        return (d >= 1 && d <= 31) || (d >= -7 && d <= -1);
    });
    const bool weekdaysBasic =
        byDay.empty() || (byDay.front().first >= -2 && byDay.front().first <= 4 &&
                          std::all_of(byDay.begin(), byDay.end(), [this](const WeekdayNum& e) {
                              return e.first == byDay.front().first;
                          }));
    const bool setPositionBasic =
        bySetPos.empty() || (bySetPos.size() == 1 && (bySetPos[0] == 1 || bySetPos[0] == -1));
    return monthDaysBasic && weekdaysBasic && setPositionBasic;
}

// An upper estimate: periods per year, rounded up for the interval, times the instances one period
// can give. WEEKLY;INTERVAL=2;BYDAY=MO,WE;BYHOUR=9,17 gives ceil(53 / 2) = 27 periods of 2 days by
// 2 hours, 108 in all; an invalid rule gives 0.
int64_t CICalendarRecurrence::maxInstancesPerYear() const {
    if (!valid_ || frequency < SECONDLY || frequency > YEARLY) {
        return 0;
    }
    constexpr int64_t DAYS_IN_YEAR = 366;
    constexpr int64_t MONTHS_IN_YEAR = 12;
    constexpr int64_t WEEKS_IN_YEAR = 53;
    constexpr int64_t WEEKDAYS_IN_MONTH = 5;
    constexpr int64_t DAYS_IN_WEEK = 7;
    static const int64_t PERIODS_PER_YEAR[] = {DAYS_IN_YEAR * 86400,
                                               DAYS_IN_YEAR * 1440,
                                               DAYS_IN_YEAR * 24,
                                               DAYS_IN_YEAR,
                                               WEEKS_IN_YEAR,
                                               MONTHS_IN_YEAR,
                                               1};
    const int64_t step = std::max<int64_t>(interval, 1);
    const int64_t periods = (PERIODS_PER_YEAR[frequency] + step - 1) / step;

    const bool dayLimits = !byMonthDay.empty() || !byYearDay.empty();
    const int64_t monthDays = choicesIn(byMonthDay, -31, 31);
    int64_t dates = 1;
    // With BYWEEKNO a YEARLY rule is estimated as seven days per listed week, whatever its other
    // day parts.
    if (frequency == YEARLY && !byWeekNo.empty()) {
        const int64_t weeks = distinctIn(byWeekNo, -53, 53);
        dates = weeks * DAYS_IN_WEEK;
    } else if (frequency == YEARLY) {
        // A BYMONTHDAY with no BYMONTH or BYYEARDAY repeats in every month, hence the factor 12.
        dates = choicesIn(byMonth, 1, 12) * choicesIn(byYearDay, -366, 366) * monthDays *
                (!byMonthDay.empty() && byMonth.empty() && byYearDay.empty() ? MONTHS_IN_YEAR : 1);
        // BYDAY only adds days when no BYMONTHDAY or BYYEARDAY narrows them: up to 53 of each
        // weekday a year, or 5 per listed month.
        if (!byDay.empty() && !dayLimits) {
            dates *= byMonth.empty() ? weekdayChoices(byDay, WEEKS_IN_YEAR, true)
                                     : weekdayChoices(byDay, WEEKDAYS_IN_MONTH, true);
        }
    } else if (frequency == MONTHLY) {
        dates = monthDays;
        if (!byDay.empty() && !dayLimits) {
            dates *= weekdayChoices(byDay, WEEKDAYS_IN_MONTH, true);
        }
    } else if (frequency == WEEKLY && !byDay.empty()) {
        dates = weekdayChoices(byDay, 1, false);
    }
    dates = std::min(dates, DAYS_IN_YEAR);

    int64_t perPeriod = dates;
    // Frequencies coarser than a part's unit expand it: BYHOUR for DAILY and up, BYMINUTE for
    // HOURLY and up, BYSECOND for MINUTELY and up.
    if (frequency >= DAILY) {
        perPeriod *= choicesIn(byHour, 0, 23);
    }
    if (frequency >= HOURLY) {
        perPeriod *= choicesIn(byMinute, 0, 59);
    }
    if (frequency >= MINUTELY) {
        perPeriod *= choicesIn(bySecond, 0, 59);
    }
    if (!bySetPos.empty()) {
        perPeriod = std::min(perPeriod, distinctIn(bySetPos, INT32_MIN, INT32_MAX));
    }
    return periods * perPeriod;
}

void CICalendarRecurrence::clearCache() {
    cacheValid_ = false;
    cacheComplete_ = false;
    cacheCut_ = false;
    cacheLimitCut_ = false;
    cachedInstances_.clear();
}

// Records the start and lower end first; an invalid rule or unknown frequency caches the start
// alone when it lies in [from, to) and counts as complete. Otherwise RecurrenceExpander fills the
// cache; a cut not caused by a spent budget marks the instance limit, and cacheEnd_ becomes the
// covered end. True when nothing was cut.
bool CICalendarRecurrence::fillCache(const CICalendarDateTime& start,
                                     const CICalendarDateTime& from, const CICalendarDateTime& to,
                                     ExpansionBudget& budget) {
    cacheValid_ = true;
    cacheStart_ = start;
    cacheFrom_ = from;
    if (!valid_ || frequency < SECONDLY || frequency > YEARLY) {
        cachedInstances_.clear();
        if (!before(start, from) && before(start, to)) {
            cachedInstances_.push_back(start);
        }
        cacheComplete_ = true;
        cacheCut_ = false;
        cacheLimitCut_ = false;
        cacheEnd_ = to;
        return true;
    }
    const detail::RecurrenceExpander::Result result =
        detail::RecurrenceExpander(*this, start, budget).run(from, to, cachedInstances_);
    cacheComplete_ = result.complete;
    cacheCut_ = result.cut;
    cacheLimitCut_ = result.cut && !result.budgetSpent;
    cacheEnd_ = result.cut ? result.coveredEnd : to;
    return !result.cut;
}

// Runs the expander only when the cache is missing, incomplete short of range.end, or starts after
// the needed point; a run covers the union with the old span so the cache stays one span: with a
// cache of [March, April), a rule without COUNT starting earlier and asked for [January, February)
// runs from January to April.
bool CICalendarRecurrence::expand(const CICalendarDateTime& start, const CICalendarPeriod& range,
                                  std::vector<CICalendarDateTime>& items) {
    ExpansionBudget::Scope scope("CICalendarRecurrence::expand()");
    if (cacheValid_ && !sameStart(start, cacheStart_)) {
        clearCache();
    }
    // Instances before the start do not exist, and a COUNT rule is always counted
    // from its start: only a rule without COUNT keeps a cache from a later point.
    const bool fromStart = hasCount || !valid_ || !before(start, range.start);
    const CICalendarDateTime& wanted = fromStart ? start : range.start;
    const bool run = !cacheValid_ || (!cacheComplete_ && before(cacheEnd_, range.end)) ||
                     before(wanted, cacheFrom_);
    if (run) {
        CICalendarDateTime from = wanted;
        CICalendarDateTime to = range.end;
        if (cacheValid_) {
            from = before(cacheFrom_, from) ? cacheFrom_ : from;
            to = before(to, cacheEnd_) ? cacheEnd_ : to;
        }
        const bool whole = fillCache(start, from, to, scope.budget());
        // Cut over a wider span than asked for: the asked span alone may fit.
        if (!whole && !scope.budget().isCut() && (before(from, wanted) || before(range.end, to))) {
            fillCache(start, wanted, range.end, scope.budget());
        }
    }
    // The cache is in ascending order. Instances a run of this operation kept were
    // charged to its budget; those of an earlier run are charged as they are answered.
    const auto first =
        std::lower_bound(cachedInstances_.begin(), cachedInstances_.end(), range.start, before);
    auto last = std::lower_bound(first, cachedInstances_.end(), range.end, before);
    bool charged = true;
    // Cached instances from an earlier call are charged now: if 10 lie in range and keepUpTo
    // grants 6, only 6 are answered and the cut falls on the seventh.
    if (!run) {
        const auto count = static_cast<std::size_t>(last - first);
        const std::size_t taken = scope.budget().keepUpTo(count);
        charged = taken == count;
        last = first + static_cast<std::ptrdiff_t>(taken);
    }
    items.insert(items.end(), first, last);
    // What was not answered: from the first instance left out, or from where the run stopped.
    bool answered = true;
    if (!charged) {
        answered = false;
        scope.budget().cutAt(*last);
    } else if (cacheCut_ && before(cacheEnd_, range.end)) {
        answered = false;
        scope.budget().cutAt(cacheEnd_);
    }
    // The warning is only for the instance limit, not for a spent budget, and is given once until
    // reset.
    if (!answered && cacheLimitCut_ && !limitLogged_) {
        limitLogged_ = true;
        Qmsy::Logger::warn("CICalendarRecurrence::expand()",
                           "more than " + std::to_string(MAX_INSTANCES) + " instances of " +
                               getText() + " from " + start.toText() + "; kept until " +
                               cacheEnd_.toText());
    }
    return answered;
}

// Ends the rule before `moment`, from the instances in [start, moment). A rule with COUNT and no
// UNTIL that expanded whole gets COUNT set to how many there were: daily COUNT=10 with the moment
// on the fourth instance becomes COUNT=3. Other rules get an UNTIL at the last instance, or just
// before the moment when cut. A cut rule with COUNT is left unchanged and false is returned; an
// invalid rule only loses its cache.
bool CICalendarRecurrence::truncateBefore(const CICalendarDateTime& start,
                                          const CICalendarDateTime& moment) {
    if (valid_) {
        CICalendarPeriod range;
        range.start = start;
        range.end = moment;
        std::vector<CICalendarDateTime> instances;
        const bool whole = expand(start, range, instances);
        if (!whole && hasCount) {
            // The instances before the moment were not all counted, and the COUNT may end
            // before the moment too: neither a count nor an UNTIL is known to be right.
            clearCache();
            return false;
        }
        if (hasUntil || !hasCount) {
            if (!whole) {
                hasUntil = true;
                until = justBefore(start, moment);
            } else if (!instances.empty()) {
                hasUntil = true;
                until =
                    asUntil(start, *std::max_element(instances.begin(), instances.end(), before));
            }
        } else {
            count = static_cast<int32_t>(instances.size());
        }
    }
    // The rule may have changed, so instances cached under the old one are dropped.
    clearCache();
    return true;
}

}  // namespace iCal
