// Calendar rules, tables and arithmetic of the date-time types and the recurrences, and the
// English day and month names.
#pragma once

#include <cstdint>
#include <string>

namespace iCal {

// Name styles of getDayName and getMonthName.
constexpr int32_t NAME_LONG = 0;
constexpr int32_t NAME_SHORT = 1;
constexpr int32_t NAME_INITIAL = 2;

constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t SECONDS_PER_HOUR = 3600;
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int32_t DAYS_PER_WEEK = 7;
constexpr int32_t MONTHS_PER_YEAR = 12;

// a / b rounded towards negative infinity. REQUIRES: b != 0.
int64_t floorDiv(int64_t a, int64_t b);

// Julian rule (every fourth year, negative years included) up to and including
// 1752, Gregorian rule from 1753 on. No days are skipped in 1752.
bool isLeapYear(int32_t year);

// The leap years y with 1970 <= y < year for a year from 1970 on; minus the leap
// years y with year <= y < 1970 for an earlier year.
int32_t leapDaysSince1970(int32_t year);

// Days of the year before the 1st of `month`, and the length of `month`, from
// the common or the leap-year table. Month 0 gives 0 in both; so does any month
// outside 0 to 12.
int32_t getDaysBeforeMonth(int32_t month, int32_t year);
int32_t getDaysInMonth(int32_t month, int32_t year);
// 366 for a leap year, 365 otherwise.
int32_t getDaysInYear(int32_t year);

// Days from 1970-01-01 to day `day` of month `month` (0 to 12) of `year`, negative
// before; a day beyond the month's length counts on into the next months.
int64_t daysSince1970(int32_t year, int32_t month, int32_t day);
// The weekday (0 = Sunday to 6 = Saturday) of the day `days` after 1970-01-01.
int32_t getWeekday(int64_t days);
// How many days `weekday` lies after the beginning of a week that begins on
// `weekStart` (both 0 = Sunday to 6 = Saturday): 0 to 6.
int32_t getDaysIntoWeek(int32_t weekday, int32_t weekStart);

// A month of a year, the month from 1 to 12.
struct YearMonth {
    int64_t year;
    int32_t month;
};
// Months since January of year 0 of month `month` of `year`; a month outside 1
// to 12 counts on into the years around. getYearMonth turns such a count back.
int64_t getMonthIndex(int64_t year, int64_t month);
YearMonth getYearMonth(int64_t monthIndex);

// Weeks that begin on `weekStart` (0 = Sunday to 6 = Saturday), numbered as ISO 8601
// numbers its weeks beginning on Monday: week 1 of a year is the first week that holds
// at least four of its days; the days before it belong to the last week of the year
// before, and the days after the year's last week to week 1 of the year after.
struct WeekOfYear {
    // The year the week is counted in: the day's own, the one before or the one after.
    int32_t year;
    // 1 to 53.
    int32_t week;
};
// The day of `year`, 0 for January 1, on which its week 1 begins: -3 to 3.
int32_t getWeekOneStart(int32_t year, int32_t weekStart);
// 52 or 53.
int32_t getWeeksInYear(int32_t year, int32_t weekStart);
// The week of day `index` (0 for January 1) of `year`. REQUIRES: 0 <= index < the
// year's length.
WeekOfYear getWeekOfYear(int32_t year, int32_t index, int32_t weekStart);

// English names by weekday (0 = Sunday to 6 = Saturday) and by month (1 to 12)
// in the styles NAME_LONG, NAME_SHORT and NAME_INITIAL. The short name of May is
// "May::Short". Numbers or styles outside the tables give an empty text.
std::string getDayName(int32_t weekday, int32_t style);
std::string getMonthName(int32_t month, int32_t style);

// Whether numeric dates are written day first; false.
bool isDayBeforeMonth();

}  // namespace iCal
