/*
 * Tests the calendar functions in CalendarTables: leap years, leap-day and day counts from 1970,
 * month tables, weekday arithmetic, month indexes, week numbering and names. The expected values
 * follow a Julian calendar through 1752 and a Gregorian one from 1753, so 1700 is a leap year and
 * 1800 isn't. Day counts run on one day at a time across that change. Weekdays are 0 for Sunday to
 * 6 for Saturday, and weeks are numbered from a chosen week start, with Monday giving ISO 8601
 * weeks.
 */
#include "runtime/CalendarTables.h"

#include <gtest/gtest.h>

namespace {

using namespace iCal;

// Years before 1 follow the same divisible-by-four rule, so 0 and -4 are leap years and -1 isn't.
TEST(CalendarTablesTest, LeapYearsFollowTheJulianRuleThrough1752) {
    const struct {
        int32_t year;
        bool leap;
    } cases[] = {
        {-4, true},    {-1, false},   {0, true},     {1600, true},  {1700, true},  {1751, false},
        {1752, true},  {1753, false}, {1756, true},  {1800, false}, {1900, false}, {2000, true},
        {2023, false}, {2024, true},  {2100, false}, {2400, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.leap, isLeapYear(c.year)) << c.year;
    }
}

// For later years this counts the leap years in [1970, year); for earlier years it is minus the
// count in [year, 1970). So 1973 counts 1972 and gives 1, while 1968 counts itself and gives -1.
TEST(CalendarTablesTest, LeapDaysSince1970) {
    const struct {
        int32_t year;
        int32_t days;
    } cases[] = {
        {1970, 0},   {1972, 0},   {1973, 1},   {2000, 7},   {2024, 13},
        {2100, 32},  {2101, 32},  {1969, 0},   {1968, -1},  {1900, -17},
        {1753, -52}, {1752, -53}, {1701, -65}, {1700, -66}, {1699, -66},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.days, leapDaysSince1970(c.year)) << c.year;
    }
}

TEST(CalendarTablesTest, LeapDaysCountEveryLeapYearBetween) {
    // Compares against a year-by-year count over 1500 to 2500. ASSERT stops at the first year that
    // differs.
    for (int32_t year = 1500; year <= 2500; ++year) {
        int32_t expected = 0;
        for (int32_t y = 1970; y < year; ++y) {
            expected += isLeapYear(y) ? 1 : 0;
        }
        for (int32_t y = year; y < 1970; ++y) {
            expected -= isLeapYear(y) ? 1 : 0;
        }
        ASSERT_EQ(expected, leapDaysSince1970(year)) << year;
    }
}

TEST(CalendarTablesTest, MonthTables) {
    // Index 0 is a padding entry so months count from 1. 2023 and 1900 are common years; 2024 and
    // 1700 (under the Julian rule) are leap years.
    const int32_t beforeCommon[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int32_t beforeLeap[] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    const int32_t lengthCommon[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int32_t lengthLeap[] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int32_t month = 0; month <= 12; ++month) {
        EXPECT_EQ(beforeCommon[month], getDaysBeforeMonth(month, 2023)) << month;
        EXPECT_EQ(beforeLeap[month], getDaysBeforeMonth(month, 2024)) << month;
        EXPECT_EQ(lengthCommon[month], getDaysInMonth(month, 1900)) << month;
        EXPECT_EQ(lengthLeap[month], getDaysInMonth(month, 1700)) << month;
    }
    // September 1752 still has its usual 30 days.
    EXPECT_EQ(30, getDaysInMonth(9, 1752));
    // Out-of-range months, 13 and -1, give 0.
    EXPECT_EQ(0, getDaysInMonth(13, 2024));
    EXPECT_EQ(0, getDaysBeforeMonth(-1, 2024));
}

TEST(CalendarTablesTest, DayCountsRunOnAcrossTheCalendarChange) {
    // Julian dates through 1752-12-31, which 1753-01-01 follows.
    const struct {
        int32_t year, month, day;
        int64_t days;
        int32_t weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},        {1969, 12, 31, -1, 3},   {1970, 1, 8, 7, 4},
        {2000, 2, 29, 11016, 2},   {2000, 3, 1, 11017, 3},  {1753, 1, 1, -79257, 1},
        {1752, 12, 31, -79258, 0}, {1970, 2, 0, 30, 6},     {1970, 0, 1, 0, 4},
        {1, 1, 1, -719175, 2},     {0, 12, 31, -719176, 1}, {-1, 1, 1, -719906, 6},
    };
    // 1970-01-01 is day 0 and a Thursday (4). Day 0 means the day before the 1st, so 1970-02-00 is
    // day 30, January 31. Month 0 adds no days, so 1970-00-01 is day 0 as well.
    for (const auto& c : cases) {
        EXPECT_EQ(c.days, daysSince1970(c.year, c.month, c.day))
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(c.weekday, getWeekday(c.days)) << c.days;
    }
    // The day after the last of each year, 1500 to 2500, is the first of the next.
    for (int32_t year = 1500; year <= 2500; ++year) {
        ASSERT_EQ(daysSince1970(year, 12, 31) + 1, daysSince1970(year + 1, 1, 1)) << year;
        // getDaysInYear must equal the gap between consecutive January firsts, which ties year
        // lengths to the day counts.
        ASSERT_EQ(getDaysInYear(year), daysSince1970(year + 1, 1, 1) - daysSince1970(year, 1, 1))
            << year;
    }
}

// Counts how many days the weekday falls after the week start, wrapping past Saturday. Tuesday (2)
// with weeks starting Saturday (6) is (2 - 6 + 7) = 3 days in.
TEST(CalendarTablesTest, DaysIntoWeek) {
    const struct {
        int32_t weekday, weekStart, days;
    } cases[] = {
        {0, 0, 0}, {6, 0, 6}, {0, 1, 6}, {1, 1, 0}, {3, 1, 2}, {2, 6, 3}, {5, 6, 6}, {6, 6, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.days, getDaysIntoWeek(c.weekday, c.weekStart))
            << c.weekday << " " << c.weekStart;
    }
}

// The index is year*12 + month - 1, so January 2024 is 24288. getYearMonth reverses this with
// floor division: index -1 is December of year -1, and months 13 and 0 carry into the next and
// previous years.
TEST(CalendarTablesTest, MonthIndexesCarryIntoTheYearsAround) {
    const struct {
        int64_t year, month, index;
        int64_t normalYear;
        int32_t normalMonth;
    } cases[] = {
        {0, 1, 0, 0, 1},
        {2024, 1, 24288, 2024, 1},
        {2024, 12, 24299, 2024, 12},
        {2024, 13, 24300, 2025, 1},
        {2024, 0, 24287, 2023, 12},
        {2024, -11, 24276, 2023, 1},
        {2024, -12, 24275, 2022, 12},
        {0, 0, -1, -1, 12},
        {-1, 1, -12, -1, 1},
        {-1, 12, -1, -1, 12},
        {-5, 25, -36, -3, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.index, getMonthIndex(c.year, c.month)) << c.year << "-" << c.month;
        const YearMonth back = getYearMonth(c.index);
        EXPECT_EQ(c.normalYear, back.year) << c.index;
        EXPECT_EQ(c.normalMonth, back.month) << c.index;
    }
}

// Weeks beginning on Monday are ISO 8601's; other week starts shift where week 1 begins.
TEST(CalendarTablesTest, WeeksHoldFourDaysOfTheirYear) {
    const struct {
        int32_t year, weekStart, weekOneStart, weeks;
    } cases[] = {
        // Weeks beginning on Monday: 2015 and 2026 begin on a Thursday, 2016 and 2021 on a
        // Friday, 2020 (a leap year) on a Wednesday.
        {2015, 1, -3, 53},
        {2016, 1, 3, 52},
        {2020, 1, -2, 53},
        {2021, 1, 3, 52},
        {2026, 1, -3, 53},
        // On Sunday: 2014 begins on a Wednesday, 2017 and 2023 on a Sunday.
        {2014, 0, -3, 53},
        {2015, 0, 3, 52},
        {2016, 0, 2, 52},
        {2017, 0, 0, 52},
        {2023, 0, 0, 52},
        // On Thursday, Friday and Saturday: 2024 (a leap year) begins on a Monday.
        {2015, 4, 0, 52},
        {2015, 5, 1, 52},
        {2019, 6, -3, 53},
        {2022, 6, 0, 52},
        {2024, 6, -2, 53},
    };
    for (const auto& c : cases) {
        // getWeekOneStart is the day of the year on which week 1 begins, and it can be negative,
        // meaning the previous December. With Monday weeks, 2015 begins on a Thursday, so week 1
        // starts three days earlier at -3 and the year has 53 weeks. 2016 begins on a Friday, so
        // week 1 starts at index 3.
        EXPECT_EQ(c.weekOneStart, getWeekOneStart(c.year, c.weekStart))
            << c.year << " " << c.weekStart;
        EXPECT_EQ(c.weeks, getWeeksInYear(c.year, c.weekStart)) << c.year << " " << c.weekStart;
    }
}

TEST(CalendarTablesTest, DaysAtTheYearsEndsBelongToTheWeekOfTheNeighbouringYear) {
    const struct {
        int32_t year, index, weekStart, weekYear, week;
    } cases[] = {
        // 2021-01-01 to 03 are in week 53 of 2020; 2021-01-04 begins week 1.
        {2021, 0, 1, 2020, 53},
        {2021, 2, 1, 2020, 53},
        {2021, 3, 1, 2021, 1},
        // 2024-12-30 and 31 are in week 1 of 2025; 2024-12-29 ends week 52.
        {2024, 364, 1, 2025, 1},
        {2024, 365, 1, 2025, 1},
        {2024, 363, 1, 2024, 52},
        // 2015-01-01 (a Thursday) is in week 1 beginning on Monday but in the last
        // week of 2014 when weeks begin on Friday.
        {2015, 0, 1, 2015, 1},
        {2015, 0, 5, 2014, 52},
        {2015, 1, 5, 2015, 1},
        {2015, 364, 1, 2015, 53},
        {2015, 364, 0, 2015, 52},
    };
    for (const auto& c : cases) {
        // Days before week 1 belong to the previous year's last week. Days from the next year's
        // week 1 onward belong to that year: 2024-12-30, index 364, is the Monday that starts week
        // 1 of 2025.
        const WeekOfYear w = getWeekOfYear(c.year, c.index, c.weekStart);
        EXPECT_EQ(c.weekYear, w.year) << c.year << " " << c.index << " " << c.weekStart;
        EXPECT_EQ(c.week, w.week) << c.year << " " << c.index << " " << c.weekStart;
    }
}

// Month names take 1 to 12 and day names 0 to 6. Anything else, or an unknown style such as 3,
// gives an empty string.
TEST(CalendarTablesTest, Names) {
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {getMonthName(5, NAME_SHORT), "May::Short"},
        {getMonthName(5, NAME_LONG), "May"},
        {getMonthName(9, NAME_SHORT), "Sep"},
        {getMonthName(12, NAME_LONG), "December"},
        {getMonthName(1, NAME_INITIAL), "J"},
        {getMonthName(0, NAME_LONG), ""},
        {getMonthName(0, NAME_SHORT), ""},
        {getMonthName(13, NAME_LONG), ""},
        {getMonthName(5, 3), ""},
        {getDayName(4, NAME_INITIAL), "T"},
        {getDayName(0, NAME_LONG), "Sunday"},
        {getDayName(6, NAME_SHORT), "Sat"},
        {getDayName(3, NAME_LONG), "Wednesday"},
        {getDayName(7, NAME_LONG), ""},
        {getDayName(-1, NAME_SHORT), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.actual);
    }
    EXPECT_FALSE(isDayBeforeMonth());
}

}  // namespace
