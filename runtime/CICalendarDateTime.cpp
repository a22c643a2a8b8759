/*
 * Holds the working of the date-time value: constructors and clock readings, a normalize step that
 * carries out-of-range fields into a real calendar date, calendar moves (offsetBy and the set and
 * is rules for month days, year days, n-th weekdays and week numbers), zone changes, POSIX
 * seconds, comparison, parsing and text output. The mutators write raw numbers into the public
 * fields and then call normalize, which also clears the POSIX seconds cache that getPosixSeconds
 * fills. compare and operator- fall back to POSIX seconds when zones differ. Day counts, weekdays
 * and month lengths come from the calendar table functions, and the POSIX locale used for English
 * dates is created once and shared by every call.
 */
#include "runtime/CICalendarDateTime.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/CICalendarManager.h"
#include "runtime/CalendarTables.h"

namespace iCal {

namespace {

// A month walk that has not found its day after this many steps never will.
constexpr int32_t MAX_MONTH_STEPS = 400;
// Room for one getLocaleDate text; a text that does not fit makes strftime return 0, so the result
// is then empty.
constexpr std::size_t LOCALE_TEXT_SIZE = 1024;

// %4d pads the year with blanks to four characters and lets a longer year widen the text.
const char* const DATE_FORMAT = "%4d%02d%02d";
const char* const UTC_DATE_TIME_FORMAT = "%4d%02d%02dT%02d%02d%02dZ";
const char* const DATE_TIME_FORMAT = "%4d%02d%02dT%02d%02d%02d";

// Indexed by the style number 0 to 5 in getLocaleDate, in the order the header lists.
const char* const LOCALE_DATE_FORMATS[] = {
    "%A, %B %d, %Y", "%a, %b %d, %Y", "%m/%d/%Y", "%A, %B %d", "%a, %b %d", "%m/%d",
};
// Used in place of styles 2 and 5 when isDayBeforeMonth holds.
const char* const DAY_FIRST_NUMERIC_DATE = "%d/%m/%Y";
const char* const DAY_FIRST_NUMERIC_DAY_MONTH = "%d/%m";

// Floating means neither UTC nor a TZID: getPosixSeconds never caches such a value, and operator-
// reads it in the other side's zone.
bool isFloating(const CICalendarTimezone& zone) {
    return !zone.utc && zone.tzid.empty();
}

// Moves `small` into 0 .. unit - 1, carrying whole units into `large`.
void carry(int64_t& small, int64_t& large, int64_t unit) {
    // With unit 60 and small -30: units is -1, large loses 1 and small becomes 30.
    const int64_t units = floorDiv(small, unit);
    large += units;
    small -= units * unit;
}

// Moves 400 years into `year` when `days`, counted from the 1st of some month of `year`, holds
// them whole and in one calendar (146097 days from 1753 on, 146100 up to 1752), so that a
// day count far out of range does not walk month by month. True when it moved.
bool skipFourCenturies(int64_t& days, int64_t& year) {
    constexpr int64_t GREGORIAN_DAYS = 146097;
    constexpr int64_t JULIAN_DAYS = 146100;
    constexpr int64_t LAST_JULIAN_YEAR = 1752;
    // Each branch takes a step only when the whole 400 years lie on one side of 1752, so the fixed
    // day count holds. Example: year 2000 with 150000 days becomes year 2400 with 3903 days.
    if (days > GREGORIAN_DAYS && year > LAST_JULIAN_YEAR) {
        days -= GREGORIAN_DAYS;
        year += 400;
    } else if (days > JULIAN_DAYS && year + 400 <= LAST_JULIAN_YEAR) {
        days -= JULIAN_DAYS;
        year += 400;
    } else if (days <= -GREGORIAN_DAYS && year - 400 > LAST_JULIAN_YEAR) {
        days += GREGORIAN_DAYS;
        year -= 400;
    } else if (days <= -JULIAN_DAYS && year <= LAST_JULIAN_YEAR) {
        days += JULIAN_DAYS;
        year -= 400;
    } else {
        return false;
    }
    return true;
}

// A year computed in 64 bits, saturated to the range of the field.
int32_t clampYear(int64_t year) {
    return static_cast<int32_t>(std::clamp<int64_t>(year, INT32_MIN, INT32_MAX));
}

// The days from the 1st of `month` of year `from` to the 1st of `month` of year `to`.
int64_t daysBetweenFirsts(int32_t month, int64_t from, int64_t to) {
    // Each call counts days from one fixed origin to the 1st of `month`; the origin cancels in the
    // difference.
    const auto first = [month](int64_t y) {
        const int32_t year = clampYear(y);
        return static_cast<int64_t>(year) * 365 + leapDaysSince1970(year) +
               getDaysBeforeMonth(month, year);
    };
    return first(to) - first(from);
}

// Moves whole years into `year` when `days`, counted from the 1st of `month` of `year`, holds
// more than a year, so that what skipFourCenturies leaves is not walked month by month
// either: as many years as 366 days go into `days`, which leaves less than two years. True
// when it moved.
bool skipYears(int64_t& days, int32_t month, int64_t& year) {
    constexpr int64_t LONGEST_YEAR = 366;
    if (days > LONGEST_YEAR) {
        // Taking years from days - 1 keeps the span at or below days - 1, so days stays at least 1
        // and the forward loop of normalize stays in its branch. Example: 367 days gives 1 year
        // and leaves 1 or 2 days.
        const int64_t years = (days - 1) / LONGEST_YEAR;
        const int64_t span = daysBetweenFirsts(month, year, year + years);
        // A span of 0 or less comes when the clamped years meet at the edge of the range; the
        // caller then walks month by month.
        if (span <= 0) {
            return false;
        }
        days -= span;
        year += years;
        return true;
    }
    if (days <= -LONGEST_YEAR) {
        // The span is at most 366 days per year, so days stays at or below 0 for the backward
        // loop. Example: -400 days gives 1 year and leaves -35 or -34.
        const int64_t years = -days / LONGEST_YEAR;
        const int64_t span = daysBetweenFirsts(month, year - years, year);
        if (span <= 0) {
            return false;
        }
        days += span;
        year -= years;
        return true;
    }
    return false;
}

// A signed decimal from at most `width` characters at `pos`: leading blanks and
// a sign are accepted, reading stops at the first other character, no digits give 0.
int32_t readField(const std::string& text, std::size_t pos, std::size_t width) {
    // Example: "2024" with width 4 gives 2024, " -5x" gives -5.
    const std::size_t end = std::min(text.size(), pos + width);
    std::size_t p = pos;
    while (p < end && std::isspace(static_cast<unsigned char>(text[p])) != 0) {
        ++p;
    }
    bool negative = false;
    if (p < end && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    int32_t value = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(text[p])) != 0; ++p) {
        value = value * 10 + (text[p] - '0');
    }
    return negative ? -value : value;
}

// A day count brought into the range of the day field: a count beyond it (from an
// ordinal of millions of weeks) becomes the farthest day the field holds.
int32_t clampDay(int64_t day) {
    return static_cast<int32_t>(std::clamp<int64_t>(day, INT32_MIN, INT32_MAX));
}

// The day, counted from 1, of the n-th `weekday` of a span of `length` days
// whose first day falls on `first`; counted back from the span's last day when
// n is negative; 1 for n = 0. May fall outside the span.
int32_t nthWeekday(int32_t n, int32_t weekday, int32_t first, int32_t length) {
    // Computed in 64 bits so that 7 * (n - 1) cannot overflow before clampDay. Example: a month
    // starting on Tuesday (2), Sunday (0), n = 1 gives day 6; n = -1 in 31 days, whose last day is
    // Thursday (4), gives day 27.
    const int64_t ordinal = n;
    if (ordinal > 0) {
        return clampDay(7 * (ordinal - 1) + (weekday - first) + 1 + (weekday < first ? 7 : 0));
    }
    if (ordinal < 0) {
        const int32_t last = (first + length - 1) % 7;
        return clampDay(length - 7 * (-ordinal - 1) + weekday - last - (last < weekday ? 7 : 0));
    }
    return 1;
}

locale_t posixLocale() {
    // Made once on first call and kept for the process; when newlocale fails the value is 0 and
    // getLocaleDate uses the process locale instead.
    static const locale_t locale = newlocale(LC_ALL_MASK, "POSIX", static_cast<locale_t>(0));
    return locale;
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // snprintf returns the length it would have written, so a longer text is cut to the 63
    // characters the buffer holds; a negative or zero return gives an empty string.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return n > 0 ? std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1))
                 : std::string();
}

}  // namespace

CICalendarDateTime::CICalendarDateTime()
    : year(1970),
      month(1),
      day(1),
      hours(0),
      minutes(0),
      seconds(0),
      dateOnly(false),
      posixValid(false),
      posixSeconds(0) {}

// The cast to unsigned makes the shift bring in zeros, so the year is 0 to 65535. A low byte of
// 133 or of 123 both give day 5. normalize runs with dateOnly set, so the time is zero.
CICalendarDateTime::CICalendarDateTime(int32_t packed) : CICalendarDateTime() {
    const uint32_t bits = static_cast<uint32_t>(packed);
    year = static_cast<int32_t>(bits >> 16);
    month = static_cast<int32_t>((bits >> 8) & 0xffu);
    day = std::abs(static_cast<int32_t>(bits & 0xffu) - 128);
    dateOnly = true;
    normalize();
}

CICalendarDateTime::CICalendarDateTime(int32_t packed, const CICalendarTimezone& zone)
    : CICalendarDateTime(packed) {
    // Set after normalize, which reads no zone.
    timezone = zone;
}

CICalendarDateTime::CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours,
                                       int32_t minutes, int32_t seconds)
    : CICalendarDateTime() {
    // Stored as given; the caller normalizes when the values may be out of range.
    this->year = year;
    this->month = month;
    this->day = day;
    this->hours = hours;
    this->minutes = minutes;
    this->seconds = seconds;
}

CICalendarDateTime::CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours,
                                       int32_t minutes, int32_t seconds,
                                       const CICalendarTimezone& zone)
    : CICalendarDateTime(year, month, day, hours, minutes, seconds) {
    timezone = zone;
}

CICalendarDateTime::~CICalendarDateTime() = default;

CICalendarDateTime CICalendarDateTime::nowUtc() {
    return utcAt(std::time(nullptr));
}

CICalendarDateTime CICalendarDateTime::today() {
    return today(CICalendarTimezone());
}

CICalendarDateTime CICalendarDateTime::today(const CICalendarTimezone& zone) {
    return localDateAt(std::time(nullptr), zone);
}

CICalendarDateTime CICalendarDateTime::utcAt(std::time_t seconds) {
    std::tm utcTime{};
    // The result is marked UTC with no TZID, whatever zone a default value would have.
    gmtime_r(&seconds, &utcTime);
    CICalendarDateTime result(utcTime.tm_year + 1900, utcTime.tm_mon + 1, utcTime.tm_mday,
                              utcTime.tm_hour, utcTime.tm_min, utcTime.tm_sec);
    result.timezone.utc = true;
    result.timezone.tzid.clear();
    return result;
}

CICalendarDateTime CICalendarDateTime::localDateAt(std::time_t seconds,
                                                   const CICalendarTimezone& zone) {
    std::tm localTime{};
    // The date is taken in the process's local time (its TZ setting), not in `zone`, which only
    // labels the result.
    localtime_r(&seconds, &localTime);
    CICalendarDateTime result(localTime.tm_year + 1900, localTime.tm_mon + 1, localTime.tm_mday, 0,
                              0, 0, zone);
    result.dateOnly = true;
    return result;
}

CICalendarDateTime CICalendarDateTime::now() {
    return now(CICalendarTimezone());
}

CICalendarDateTime CICalendarDateTime::now(const CICalendarTimezone& zone) {
    // Starts from UTC and shifts by the difference of the two offsets to get the same instant in
    // `zone`.
    CICalendarDateTime result = nowUtc();
    result.adjustTimezone(zone);
    return result;
}

void CICalendarDateTime::normalize() {
    // In 64 bits, so that no field value, however far out of range, overflows on the way.
    int64_t s = seconds;
    int64_t mi = minutes;
    int64_t h = hours;
    int64_t d = day;
    int64_t y = year;
    carry(s, mi, 60);
    carry(mi, h, 60);
    carry(h, d, 24);
    // The time is cleared only after carrying, so hours beyond 24 still move the day of a date
    // only: 30 hours adds a day.
    if (dateOnly) {
        h = 0;
        mi = 0;
        s = 0;
    }
    // Shifted to 0 .. 11 for carry: month 13 becomes January of the next year, month 0 December of
    // the year before.
    int64_t monthIndex = static_cast<int64_t>(month) - 1;
    carry(monthIndex, y, 12);
    int32_t m = static_cast<int32_t>(monthIndex) + 1;
    // Each pass jumps 400 years, jumps whole years, or takes one month's length. Example: January
    // 40 takes 31 days and becomes February 9.
    if (d > 0) {
        while (d > getDaysInMonth(m, clampYear(y))) {
            if (skipFourCenturies(d, y) || skipYears(d, m, y)) {
                continue;
            }
            d -= getDaysInMonth(m, clampYear(y));
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    } else {
        // Example: March 0 steps back to February and adds its length, giving February 28 or 29.
        while (d <= 0) {
            if (skipFourCenturies(d, y) || skipYears(d, m, y)) {
                continue;
            }
            if (--m < 1) {
                m = 12;
                --y;
            }
            d += getDaysInMonth(m, clampYear(y));
        }
    }
    year = clampYear(y);
    month = m;
    day = static_cast<int32_t>(d);
    hours = static_cast<int32_t>(h);
    minutes = static_cast<int32_t>(mi);
    seconds = static_cast<int32_t>(s);
    // Any field may have changed, so the cached POSIX seconds no longer hold.
    posixValid = false;
}

void CICalendarDateTime::stepMonths(int32_t count) {
    int64_t y = year;
    int64_t m = month;
    const auto step = [&y, &m, count]() {
        const YearMonth next = getYearMonth(getMonthIndex(y, m) + count);
        y = next.year;
        m = next.month;
    };
    const auto dayMissing = [this, &y, &m]() {
        return day > getDaysInMonth(static_cast<int32_t>(m), static_cast<int32_t>(y));
    };
    // The first step is kept so that a walk that never finds the day can go back to it.
    step();
    const int64_t firstYear = y;
    const int64_t firstMonth = m;
    for (int32_t steps = 1; dayMissing() && steps < MAX_MONTH_STEPS; ++steps) {
        step();
        // The range check comes before the next dayMissing, which casts the year to 32 bits; the
        // check after the loop short-circuits in the same order.
        if (y < INT32_MIN || y > INT32_MAX) {
            break;
        }
    }
    // A day that no visited month holds (day 40, or February 30 a whole number
    // of years on) is left for normalize to carry from the first step.
    if (y < INT32_MIN || y > INT32_MAX || dayMissing()) {
        y = firstYear;
        m = firstMonth;
    }
    year = static_cast<int32_t>(y);
    month = static_cast<int32_t>(m);
}

void CICalendarDateTime::addSeconds(int64_t delta) {
    // Division truncates toward zero, so the remainder keeps the sign of delta: -90000 gives day -
    // 1 and seconds - 3600, which normalize borrows back into range. Callers must normalize
    // afterwards.
    day = static_cast<int32_t>(day + delta / SECONDS_PER_DAY);
    seconds = static_cast<int32_t>(seconds + delta % SECONDS_PER_DAY);
}

void CICalendarDateTime::offsetBy(int32_t unit, int32_t count) {
    // Each case writes raw fields; normalize at the end carries them into range.
    switch (unit) {
        case OFFSET_SECONDS:
            addSeconds(count);
            break;
        case OFFSET_MINUTES:
            addSeconds(count * SECONDS_PER_MINUTE);
            break;
        case OFFSET_HOURS:
            addSeconds(count * SECONDS_PER_HOUR);
            break;
        case OFFSET_DAYS:
            day = static_cast<int32_t>(static_cast<int64_t>(day) + count);
            break;
        case OFFSET_WEEKS:
            day = static_cast<int32_t>(static_cast<int64_t>(day) + static_cast<int64_t>(count) * 7);
            break;
        case OFFSET_MONTHS:
            // A zero step would visit the same month again and again, so count 0 skips the walk.
            if (count != 0) {
                stepMonths(count);
            }
            break;
        case OFFSET_YEARS:
            // February 29 plus one year lands on a February 29 the year may lack; normalize then
            // gives March 1.
            year = static_cast<int32_t>(static_cast<int64_t>(year) + count);
            break;
        default:
            break;
    }
    normalize();
}

void CICalendarDateTime::setMonthDay(int32_t n) {
    if (n == 0) {
        return;
    }
    if (n > 0) {
        day = n;
    } else {
        // Day n + 1 of the next month counted back: n = -1 in April gives May 0, which normalize
        // turns into April 30; n = -2 gives April 29.
        ++month;
        day = n + 1;
    }
    normalize();
}

void CICalendarDateTime::setYearDay(int32_t n) {
    if (n == 0) {
        return;
    }
    if (n > 0) {
        month = 1;
        day = n;
    } else {
        // January 0 of the next year normalizes to December 31.
        ++year;
        month = 1;
        day = n + 1;
    }
    normalize();
}

void CICalendarDateTime::setDayOfWeekInYear(int32_t n, int32_t weekday) {
    month = 1;
    // Day 1 is set first so getDayOfWeek reads the weekday of January 1, from which nthWeekday
    // counts.
    day = 1;
    day = nthWeekday(n, weekday, getDayOfWeek(), getDaysInYear(year));
    normalize();
}

void CICalendarDateTime::setDayOfWeekInMonth(int32_t n, int32_t weekday) {
    // As above, day 1 gives the weekday of the month's first day.
    day = 1;
    day = nthWeekday(n, weekday, getDayOfWeek(), getDaysInMonth(month, year));
    normalize();
}

void CICalendarDateTime::setWeekNumber(int32_t n) {
    if (n == 0) {
        return;
    }
    month = 1;
    day = 1;
    const int32_t first = getDayOfWeek();
    const int64_t week = n;
    if (week > 0) {
        // Example: January 1 on Tuesday (2), week 1 gives day 5, a Saturday.
        day = clampDay(7 * week - first);
    } else {
        // The Saturday on or after December 31, then whole weeks back.
        const int32_t yearLength = getDaysInYear(year);
        const int32_t last = (first + yearLength - 1) % 7;
        // The Saturday on or after December 31 may fall in the next January; normalize carries it
        // there.
        day = clampDay(yearLength + (6 - last) - 7 * (-week - 1));
    }
    normalize();
}

bool CICalendarDateTime::isMonthDay(int32_t n) const {
    if (n > 0) {
        return day == n;
    }
    if (n < 0) {
        // The last day of a 30-day month gives 30 - 1 - 30 = -1.
        return day - 1 - getDaysInMonth(month, year) == n;
    }
    return false;
}

bool CICalendarDateTime::isDayOfWeekInMonth(int32_t n, int32_t weekday) const {
    if (getDayOfWeek() != weekday) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    // An ordinal the month lacks carries the copy into another month, so the fields then differ
    // and the answer is false.
    CICalendarDateTime moved(*this);
    moved.setDayOfWeekInMonth(n, weekday);
    return moved.year == year && moved.month == month && moved.day == day;
}

bool CICalendarDateTime::isWeekNumber(int32_t n) const {
    // Zero and negative week numbers never match.
    return n > 0 && n == getWeekNumber();
}

int64_t CICalendarDateTime::daysSinceEpoch() const {
    return daysSince1970(year, month, day);
}

int32_t CICalendarDateTime::getDaysSinceEpoch() const {
    return static_cast<int32_t>(daysSinceEpoch());
}

int32_t CICalendarDateTime::getYearDay() const {
    return day + getDaysBeforeMonth(month, year);
}

int32_t CICalendarDateTime::getDayOfWeek() const {
    return getWeekday(daysSinceEpoch());
}

int32_t CICalendarDateTime::getWeekNumber() const {
    CICalendarDateTime january1(*this);
    january1.month = 1;
    january1.day = 1;
    const int32_t first = january1.getDayOfWeek();
    // January 1's weekday plus the day of the year, in whole weeks. Example: a year starting on
    // Friday (5): January 1 gives -1, which truncates to week 1; January 2 to January 8 give 0 to
    // 6, also week 1; January 9 gives 7, week 2.
    int32_t x = first + getYearDay();
    if (first == 5 || first == 6) {
        x -= 7;
    }
    return x / 7 + 1;
}

void CICalendarDateTime::adjustTimezone(const CICalendarTimezone& zone) {
    if (zone.equals(timezone)) {
        return;
    }
    // Both offsets are asked for this value's current fields before the zone changes. Example:
    // 10:00 in UTC moved to a zone with offset +3600 becomes 11:00.
    const int32_t oldOffset = timezone.getOffsetSeconds(*this);
    const int32_t newOffset = zone.getOffsetSeconds(*this);
    timezone = zone;
    posixValid = false;
    addSeconds(static_cast<int64_t>(newOffset) - oldOffset);
    normalize();
}

void CICalendarDateTime::adjustToUtc() {
    if (timezone.utc) {
        return;
    }
    const int32_t oldOffset = timezone.getOffsetSeconds(*this);
    // Example: 11:00 at offset +3600 becomes 10:00 in UTC.
    timezone.utc = true;
    timezone.tzid.clear();
    posixValid = false;
    addSeconds(-static_cast<int64_t>(oldOffset));
    normalize();
}

CICalendarDateTime CICalendarDateTime::toTimezone(const CICalendarTimezone& zone) const {
    CICalendarDateTime result(*this);
    result.adjustTimezone(zone);
    return result;
}

CICalendarDateTime CICalendarDateTime::toDefaultTimezone() const {
    CICalendarDateTime result(*this);
    const CICalendarManager* manager = CICalendarManager::getManager();
    // getManager may return null; the copy is then returned in its own zone.
    if (manager != nullptr) {
        result.adjustTimezone(manager->defaultTimezone);
    }
    return result;
}

int64_t CICalendarDateTime::getPosixSeconds() const {
    // The cache fields are mutable so a const call can fill them; a floating value reads its
    // offset again on every call.
    if (posixValid && !isFloating(timezone)) {
        return posixSeconds;
    }
    const int64_t timeOfDay =
        (static_cast<int64_t>(hours) * 60 + minutes) * 60 + static_cast<int64_t>(seconds);
    // Example: 1970-01-02 00:00:00 in UTC gives 86400; the same fields at offset +3600 give 82800.
    posixSeconds =
        timeOfDay - timezone.getOffsetSeconds(*this) + daysSinceEpoch() * SECONDS_PER_DAY;
    posixValid = true;
    return posixSeconds;
}

int32_t CICalendarDateTime::compare(const CICalendarDateTime& other) const {
    const auto order = [](int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
    // A date only on either side compares year, month and day and ignores zones; equal zones
    // compare all six fields; otherwise 0 means compare by POSIX seconds.
    const int32_t fieldCount = (dateOnly || other.dateOnly)      ? 3
                               : timezone.equals(other.timezone) ? 6
                                                                 : 0;
    if (fieldCount == 0) {
        return order(getPosixSeconds(), other.getPosixSeconds());
    }
    const int32_t mine[] = {year, month, day, hours, minutes, seconds};
    const int32_t theirs[] = {other.year,  other.month,   other.day,
                              other.hours, other.minutes, other.seconds};
    for (int32_t i = 0; i < fieldCount; ++i) {
        if (mine[i] != theirs[i]) {
            return order(mine[i], theirs[i]);
        }
    }
    return 0;
}

CICalendarDuration CICalendarDateTime::operator-(const CICalendarDateTime& other) const {
    CICalendarDuration span;
    // Both sides tied to a zone: the instants subtract directly.
    if (!isFloating(timezone) && !isFloating(other.timezone)) {
        span.setTotalSeconds(getPosixSeconds() - other.getPosixSeconds());
        return span;
    }
    CICalendarDateTime a(*this);
    CICalendarDateTime b(other);
    if (!isFloating(a.timezone)) {
        b.timezone = a.timezone;
        b.posixValid = false;
    } else if (!isFloating(b.timezone)) {
        a.timezone = b.timezone;
        a.posixValid = false;
    } else {
        // Both floating: both are read as UTC, so only the fields count.
        a.timezone.utc = true;
        b.timezone.utc = true;
        a.posixValid = false;
        b.posixValid = false;
    }
    span.setTotalSeconds(a.getPosixSeconds() - b.getPosixSeconds());
    return span;
}

CICalendarDateTime CICalendarDateTime::operator+(const CICalendarDuration& duration) const {
    CICalendarDateTime result(*this);
    // The cache is cleared here and again by normalize.
    result.addSeconds(duration.getTotalSeconds());
    result.posixValid = false;
    result.normalize();
    return result;
}

void CICalendarDateTime::parse(const std::string& text) {
    // The fields are read before the 'T' check, so a text of 8 to 14 characters, such as
    // "20240505T1200", is read as a date only.
    if (text.size() <= 7) {
        return;
    }
    year = readField(text, 0, 4);
    month = readField(text, 4, 2);
    day = readField(text, 6, 2);
    if (text.size() > 14 && text[8] == 'T') {
        hours = readField(text, 9, 2);
        minutes = readField(text, 11, 2);
        seconds = readField(text, 13, 2);
        dateOnly = false;
        // Only the UTC flag is set; the zone's TZID stays as it was.
        timezone.utc = text.size() > 15 && text[15] == 'Z';
    } else {
        dateOnly = true;
    }
    posixValid = false;
}

std::string CICalendarDateTime::toText() const {
    if (dateOnly) {
        return format(DATE_FORMAT, year, month, day);
    }
    return format(timezone.utc ? UTC_DATE_TIME_FORMAT : DATE_TIME_FORMAT, year, month, day, hours,
                  minutes, seconds);
}

void CICalendarDateTime::generate(std::ostream& os) const {
    os << toText();
}

std::string CICalendarDateTime::getLocaleDate(int32_t style) const {
    // Styles outside 0 to 5 would index past LOCALE_DATE_FORMATS.
    if (style < 0 || style > 5) {
        return std::string();
    }
    const char* pattern = LOCALE_DATE_FORMATS[style];
    if (isDayBeforeMonth() && style == 2) {
        pattern = DAY_FIRST_NUMERIC_DATE;
    } else if (isDayBeforeMonth() && style == 5) {
        pattern = DAY_FIRST_NUMERIC_DAY_MONTH;
    }
    std::tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    // strftime reads tm_wday for %A and %a but does not compute it, so it is filled here.
    broken.tm_wday = getDayOfWeek();
    char buffer[LOCALE_TEXT_SIZE];
    const locale_t locale = posixLocale();
    // The POSIX locale gives English names; without it the process locale decides them.
    const std::size_t n = locale != static_cast<locale_t>(0)
                              ? strftime_l(buffer, sizeof buffer, pattern, &broken, locale)
                              : std::strftime(buffer, sizeof buffer, pattern, &broken);
    // A zero return, from text that did not fit, gives an empty string.
    return std::string(buffer, n);
}

std::string CICalendarDateTime::getLocaleTime(bool withSeconds, bool twelveHour,
                                              bool withZone) const {
    std::string text;
    // Hour 0 shows as 12 AM, 12 as 12 PM, 13 as 1 PM.
    if (twelveHour) {
        long h = hours;
        const bool pm = h > 11;
        if (pm && h != 12) {
            h -= 12;
        } else if (!pm && h == 0) {
            h = 12;
        }
        text = withSeconds ? format("%ld:%02ld:%02ld", h, static_cast<long>(minutes),
                                    static_cast<long>(seconds))
                           : format("%ld:%02ld", h, static_cast<long>(minutes));
        text += pm ? " PM" : " AM";
    } else {
        text = withSeconds
                   ? format("%02ld:%02ld:%02ld", static_cast<long>(hours),
                            static_cast<long>(minutes), static_cast<long>(seconds))
                   : format("%02ld:%02ld", static_cast<long>(hours), static_cast<long>(minutes));
    }
    if (withZone) {
        const std::string descriptor = timezone.getDescriptor(*this);
        if (!descriptor.empty()) {
            text += ' ';
            text += descriptor;
        }
    }
    return text;
}

std::string CICalendarDateTime::getLocaleDateTime(int32_t style, bool withSeconds, bool twelveHour,
                                                  bool withZone) const {
    // The blank is added even when the date part is empty.
    return getLocaleDate(style) + ' ' + getLocaleTime(withSeconds, twelveHour, withZone);
}

std::string CICalendarDateTime::getMonthName(int32_t style) const {
    // Checked before the name table is read.
    if (month < 1 || month > 12) {
        return std::string();
    }
    return iCal::getMonthName(month, style);
}

std::string CICalendarDateTime::getShortDayName(int32_t weekday) {
    return getDayName(weekday, NAME_SHORT);
}

void CICalendarDateTime::writeHumanReadable(std::ostream& os) const {
    os << getShortDayName(getDayOfWeek()) << ", " << day << ' ' << getMonthName(NAME_SHORT) << ' '
       << year;
    if (dateOnly) {
        return;
    }
    const int32_t offset = timezone.getOffsetSeconds(*this);
    const int32_t magnitude = offset < 0 ? -offset : offset;
    // The offset's size in hours and minutes: -19800 seconds writes " -0530".
    os << format(" %02d:%02d:%02d", hours, minutes, seconds) << (offset < 0 ? " -" : " +")
       << format("%02d%02d", magnitude / 3600, (magnitude % 3600) / 60);
}

}  // namespace iCal
