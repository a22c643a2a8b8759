#include "runtime/CalendarTables.h"

namespace iCal {

namespace {

constexpr int32_t LAST_JULIAN_YEAR = 1752;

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
    return -(julianLeapsThrough(LAST_JULIAN_YEAR) - julianLeapsThrough(year - 1));
}

bool monthInTable(int32_t month) {
    return month >= 0 && month <= 12;
}

}  // namespace

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isLeapYear(int32_t year) {
    if (year <= LAST_JULIAN_YEAR) {
        return year % 4 == 0;
    }
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t leapDaysSince1970(int32_t year) {
    return static_cast<int32_t>(leapDaysSince1753(year) - leapDaysSince1753(1970));
}

int32_t getDaysBeforeMonth(int32_t month, int32_t year) {
    return monthInTable(month) ? DAYS_BEFORE_MONTH[isLeapYear(year) ? 1 : 0][month] : 0;
}

int32_t getDaysInMonth(int32_t month, int32_t year) {
    return monthInTable(month) ? DAYS_IN_MONTH[isLeapYear(year) ? 1 : 0][month] : 0;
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
