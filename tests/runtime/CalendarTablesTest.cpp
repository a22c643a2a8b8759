#include "runtime/CalendarTables.h"

#include <gtest/gtest.h>

namespace {

using namespace iCal;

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
    EXPECT_EQ(30, getDaysInMonth(9, 1752));
    EXPECT_EQ(0, getDaysInMonth(13, 2024));
    EXPECT_EQ(0, getDaysBeforeMonth(-1, 2024));
}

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
