/*
 * Turns civil dates into day counts from 1970-01-01, and day counts into weekdays, month indices
 * and week numbers, switching leap-year rules after 1752. daysSince1970 combines 365 days per year
 * with a leap-day count and a per-month table. Weekdays, week-one starts and week numbers all
 * build on it. Name lookups index fixed tables after a bounds check.
 */
#include "runtime/CalendarTables.h"

namespace iCal {

namespace {

constexpr int32_t LAST_JULIAN_YEAR = 1752;
// 1970 * 365 + 1: the day count of 1970-01-01 before the epoch is subtracted.
constexpr int64_t EPOCH_DAYS = 719051;
// 1970-01-01 is a Thursday.
constexpr int32_t EPOCH_WEEKDAY = 4;
// A week that holds at least this many days of a year is one of that year's weeks.
constexpr int32_t DAYS_OF_FIRST_WEEK = 4;

// Column 0 is padding so that months 1 to 12 index directly; row 1 is the leap-year row.
const int32_t DAYS_BEFORE_MONTH[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

const int32_t DAYS_IN_MONTH[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

const char* const DAY_NAMES[3][7] = {
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"S", "M", "T", "W", "T", "F", "S"},
};

const char* const MONTH_NAMES[3][13] = {
    {"", "January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"", "Jan", "Feb", "Mar", "Apr", "May::Short", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"", "J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"},
};

// Julian leap years up to and including `year`, counted from a fixed origin.
int64_t julianLeapsThrough(int64_t year) {
    return floorDiv(year, 4);
}

// Gregorian leap years up to and including `year`, counted from a fixed origin.
int64_t gregorianLeapsThrough(int64_t year) {
    return floorDiv(year, 4) - floorDiv(year, 100) + floorDiv(year, 400);
}

// Leap years in [1753, year) for a later year, minus those in [year, 1753) for
// an earlier one.
int64_t leapDaysSince1753(int64_t year) {
    if (year > LAST_JULIAN_YEAR) {
        return gregorianLeapsThrough(year - 1) - gregorianLeapsThrough(LAST_JULIAN_YEAR);
    }
    // Example: for 1700 this is -(438 - 424) = -14, the Julian leap years 1700 to 1752.
    return -(julianLeapsThrough(LAST_JULIAN_YEAR) - julianLeapsThrough(year - 1));
}

bool monthInTable(int32_t month) {
    return month >= 0 && month <= 12;
}

}  // namespace

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // Integer division truncates toward zero, so one is subtracted when a remainder exists and the
    // signs differ. Example: -1 / 4 gives 0 with remainder -1, so the result is -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isLeapYear(int32_t year) {
    if (year <= LAST_JULIAN_YEAR) {
        return year % 4 == 0;
    }
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t leapDaysSince1970(int32_t year) {
    // Both terms count from 1753, so their difference counts from 1970: for 1973 it is 1 (the year
    // 1972), for 1972 it is 0.
    return static_cast<int32_t>(leapDaysSince1753(year) - leapDaysSince1753(1970));
}

int32_t getDaysBeforeMonth(int32_t month, int32_t year) {
    return monthInTable(month) ? DAYS_BEFORE_MONTH[isLeapYear(year) ? 1 : 0][month] : 0;
}

int32_t getDaysInMonth(int32_t month, int32_t year) {
    return monthInTable(month) ? DAYS_IN_MONTH[isLeapYear(year) ? 1 : 0][month] : 0;
}

int32_t getDaysInYear(int32_t year) {
    return isLeapYear(year) ? 366 : 365;
}

int64_t daysSince1970(int32_t year, int32_t month, int32_t day) {
    // Example: 1970-01-01 gives 1970*365 + 1 + 0 + 0 - 719051 = 0. 1973-01-01 adds three years and
    // the 1972 leap day, giving 1096.
    return static_cast<int64_t>(year) * 365 + day + leapDaysSince1970(year) +
           getDaysBeforeMonth(month, year) - EPOCH_DAYS;
}

int32_t getWeekday(int64_t days) {
    // The C++ remainder keeps the dividend's sign, hence the correction below: day -5 gives -1,
    // then 6, a Saturday.
    int64_t weekday = (days + EPOCH_WEEKDAY) % DAYS_PER_WEEK;
    if (weekday < 0) {
        weekday += DAYS_PER_WEEK;
    }
    return static_cast<int32_t>(weekday);
}

int32_t getDaysIntoWeek(int32_t weekday, int32_t weekStart) {
    // Adding seven before the second remainder keeps a negative difference in range: Sunday in a
    // week starting on Monday gives 6.
    return ((weekday - weekStart) % DAYS_PER_WEEK + DAYS_PER_WEEK) % DAYS_PER_WEEK;
}

int64_t getMonthIndex(int64_t year, int64_t month) {
    return year * MONTHS_PER_YEAR + (month - 1);
}

YearMonth getYearMonth(int64_t monthIndex) {
    const int64_t year = floorDiv(monthIndex, MONTHS_PER_YEAR);
    // Example: index -1 gives year -1 and month 12, and getMonthIndex(2024, 13) maps back to
    // January 2025.
    return {year, static_cast<int32_t>(monthIndex - year * MONTHS_PER_YEAR + 1)};
}

int32_t getWeekOneStart(int32_t year, int32_t weekStart) {
    const int32_t intoWeek = getDaysIntoWeek(getWeekday(daysSince1970(year, 1, 1)), weekStart);
    // If January 1 is at most three days into its week, that week is week 1 and began that many
    // days earlier; otherwise week 1 starts at the next week start. Example with Monday weeks:
    // 2015 begins on a Thursday, 3 days in, giving -3. 2016 begins on a Friday, 4 days in, giving
    // 3.
    return intoWeek <= DAYS_PER_WEEK - DAYS_OF_FIRST_WEEK ? -intoWeek : DAYS_PER_WEEK - intoWeek;
}

int32_t getWeeksInYear(int32_t year, int32_t weekStart) {
    // The year's days, plus next year's week-one offset, minus this year's, span whole weeks: for
    // 2015 with Monday weeks, (365 + 3 + 3) / 7 = 53.
    return (getDaysInYear(year) + getWeekOneStart(year + 1, weekStart) -
            getWeekOneStart(year, weekStart)) /
           DAYS_PER_WEEK;
}

WeekOfYear getWeekOfYear(int32_t year, int32_t index, int32_t weekStart) {
    const int32_t first = getWeekOneStart(year, weekStart);
    if (index < first) {
        return {year - 1, getWeeksInYear(year - 1, weekStart)};
    }
    const int32_t week = (index - first) / DAYS_PER_WEEK + 1;
    // Late-December days past the year's last week belong to week 1 of the next year. Example:
    // 2014-12-29 counts as week 53, but 2014 has 52 weeks, so the result is 2015 week 1.
    if (week > getWeeksInYear(year, weekStart)) {
        return {year + 1, 1};
    }
    return {year, week};
}

std::string getDayName(int32_t weekday, int32_t style) {
    if (weekday < 0 || weekday > 6 || style < NAME_LONG || style > NAME_INITIAL) {
        return std::string();
    }
    return DAY_NAMES[style][weekday];
}

std::string getMonthName(int32_t month, int32_t style) {
    if (!monthInTable(month) || style < NAME_LONG || style > NAME_INITIAL) {
        return std::string();
    }
    return MONTH_NAMES[style][month];
}

bool isDayBeforeMonth() {
    return false;
}

}  // namespace iCal
