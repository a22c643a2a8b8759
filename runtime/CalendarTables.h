// Calendar rules and tables of the date-time types, and the English day and month names.
#pragma once

#include <cstdint>
#include <string>

namespace iCal {

// Name styles of getDayName and getMonthName.
constexpr int32_t NAME_LONG = 0;
constexpr int32_t NAME_SHORT = 1;
constexpr int32_t NAME_INITIAL = 2;

constexpr int64_t SECONDS_PER_DAY = 86400;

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

// English names by weekday (0 = Sunday to 6 = Saturday) and by month (1 to 12)
// in the styles NAME_LONG, NAME_SHORT and NAME_INITIAL. The short name of May is
// "May::Short". Numbers or styles outside the tables give an empty text.
std::string getDayName(int32_t weekday, int32_t style);
std::string getMonthName(int32_t month, int32_t style);

// Whether numeric dates are written day first; false.
bool isDayBeforeMonth();

}  // namespace iCal
