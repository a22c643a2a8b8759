/*
 * Exercises CICalendarDateTime, a calendar value whose year, month, day and time fields may sit
 * out of range until normalize carries them, and which keeps a cached POSIX seconds count that
 * posixValid guards. Values are built through the field and packed-date constructors or the
 * dateOnly helper, then run through normalize, offsetBy, the ordinal setters and matchers, parse
 * and toText, compare, subtraction, duration addition and zone moves. Tests that need zone offsets
 * register QmsyTest::FixedTimezoneStore for their own scope; without it, named zones read as UTC.
 * Weekdays count from 0 for Sunday, as the day-count cases show, and fieldText renders the fields
 * as stored.
 */
#include "runtime/CICalendarDateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <sstream>

#include "runtime/CICalendarManager.h"
#include "tests/runtime/DateTimeTestSupport.h"

namespace {

using namespace iCal;
using QmsyTest::fieldText;
using QmsyTest::makeZone;
using QmsyTest::utcZone;

// Builds a date-only value at midnight; the flag is set after construction, so the fields and the
// floating zone stay as given.
CICalendarDateTime dateOnly(int32_t year, int32_t month, int32_t day) {
    CICalendarDateTime t(year, month, day, 0, 0, 0);
    t.dateOnly = true;
    return t;
}

// A default value is the epoch, a Thursday (weekday 4) with day count 0 and year day 1, floating
// and with no cache filled yet.
TEST(CICalendarDateTimeTest, DefaultValue) {
    const CICalendarDateTime t;
    EXPECT_EQ("1970-01-01 00:00:00", fieldText(t));
    EXPECT_FALSE(t.dateOnly);
    EXPECT_FALSE(t.timezone.utc);
    EXPECT_EQ("", t.timezone.tzid);
    EXPECT_FALSE(t.posixValid);
    EXPECT_EQ("19700101T000000", t.toText());
    EXPECT_EQ(4, t.getDayOfWeek());
    EXPECT_EQ(0, t.getPosixSeconds());
    EXPECT_EQ(0, t.getDaysSinceEpoch());
    EXPECT_EQ(1, t.getYearDay());
}

TEST(CICalendarDateTimeTest, FieldConstructorKeepsFieldsAsGiven) {
    // Out-of-range fields are stored unchanged; only normalize or a setter carries them.
    const CICalendarDateTime t(2024, 13, 40, 25, 61, -1, makeZone(false, "Asia/Tokyo"));
    EXPECT_EQ("2024-13-40 25:61:-1", fieldText(t));
    EXPECT_FALSE(t.dateOnly);
    EXPECT_FALSE(t.posixValid);
    EXPECT_EQ("Asia/Tokyo", t.timezone.tzid);
}

TEST(CICalendarDateTimeTest, PackedDateConstructor) {
    // Each packed value holds the year in the high 16 bits, the month in the next byte and the day
    // as a distance from 128 in the low byte, so both 128 + 15 and 128 - 15 give day 15. The
    // result is normalized, so 2023-02-30 becomes March 2 and month 13 rolls into the next year,
    // and the high half is read unsigned, giving year 32768 for 0x8000.
    const struct {
        uint32_t packed;
        const char* expected;
    } cases[] = {
        {(2024u << 16) | (5u << 8) | (128u + 15u), "2024-05-15 00:00:00"},
        {(2024u << 16) | (5u << 8) | (128u - 15u), "2024-05-15 00:00:00"},
        {(2023u << 16) | (2u << 8) | (128u + 30u), "2023-03-02 00:00:00"},
        {(2023u << 16) | (13u << 8) | (128u + 1u), "2024-01-01 00:00:00"},
        {(0x8000u << 16) | (1u << 8) | (128u + 1u), "32768-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        const CICalendarDateTime t(static_cast<int32_t>(c.packed));
        EXPECT_EQ(c.expected, fieldText(t)) << std::hex << c.packed;
        EXPECT_TRUE(t.dateOnly);
        EXPECT_FALSE(t.timezone.utc);
    }
    // With a zone given the packed date is still date only, so toText writes neither a time nor a
    // Z.
    const CICalendarDateTime zoned(static_cast<int32_t>((2024u << 16) | (1u << 8) | 129u),
                                   utcZone());
    EXPECT_TRUE(zoned.timezone.utc);
    EXPECT_EQ("20240101", zoned.toText());
}

TEST(CICalendarDateTimeTest, CopiesCarryEveryFieldAndTheCache) {
    CICalendarDateTime t(2024, 1, 15, 9, 30, 0, makeZone(false, "Asia/Tokyo"));
    // Filling the cache and then overwriting it with 42 makes any copy that recomputed the seconds
    // fail the check below.
    t.getPosixSeconds();
    t.posixSeconds = 42;  // a cached value that only a copy of the cache explains
    const CICalendarDateTime copy(t);
    CICalendarDateTime assigned;
    assigned = t;
    for (const CICalendarDateTime* c : {&copy, static_cast<const CICalendarDateTime*>(&assigned)}) {
        EXPECT_EQ(fieldText(t), fieldText(*c));
        EXPECT_EQ("Asia/Tokyo", c->timezone.tzid);
        EXPECT_TRUE(c->posixValid);
        EXPECT_EQ(42, c->getPosixSeconds());
    }
    // Self-assignment must leave the zone intact.
    assigned = assigned;
    EXPECT_EQ("Asia/Tokyo", assigned.timezone.tzid);
}

TEST(CICalendarDateTimeTest, NormalizeCarriesAndBorrowsAcrossEveryUnit) {
    // Each field carries or borrows into the next larger unit: a second of -1 on March 1 lands on
    // the last second of February, the 29th in 2024 and the 28th in 2023. Day 0 is the last day of
    // the month before, month 0 is December of the year before, and day 400 of January 2024 passes
    // 2024's 366 days to reach day 34 of January 2025, which is February 3.
    const struct {
        CICalendarDateTime input;
        const char* expected;
    } cases[] = {
        {{2024, 3, 1, 0, 0, -1}, "2024-02-29 23:59:59"},
        {{2023, 3, 1, 0, 0, -1}, "2023-02-28 23:59:59"},
        {{2023, 3, 0, 0, 0, 0}, "2023-02-28 00:00:00"},
        {{2023, 13, 15, 0, 0, 0}, "2024-01-15 00:00:00"},
        {{2023, 0, 15, 0, 0, 0}, "2022-12-15 00:00:00"},
        {{2023, 12, 32, 0, 0, 0}, "2024-01-01 00:00:00"},
        {{2024, 1, 1, 0, 0, -3600}, "2023-12-31 23:00:00"},
        {{2024, 1, 1, 0, -61, 0}, "2023-12-31 22:59:00"},
        {{2024, 1, 1, -1, 0, 0}, "2023-12-31 23:00:00"},
        {{2023, 12, 31, 0, 0, 86400}, "2024-01-01 00:00:00"},
        {{2023, 12, 31, 23, 59, 60}, "2024-01-01 00:00:00"},
        {{2024, 1, 40, 0, 0, 0}, "2024-02-09 00:00:00"},
        {{2024, 1, 400, 0, 0, 0}, "2025-02-03 00:00:00"},
        {{2024, 1, -365, 0, 0, 0}, "2022-12-31 00:00:00"},
        {{2024, -11, 1, 0, 0, 0}, "2023-01-01 00:00:00"},
        {{2024, -12, 1, 0, 0, 0}, "2022-12-01 00:00:00"},
        {{2024, 25, 1, 0, 0, 0}, "2026-01-01 00:00:00"},
        {{1900, 2, 29, 0, 0, 0}, "1900-03-01 00:00:00"},
        {{1700, 2, 29, 0, 0, 0}, "1700-02-29 00:00:00"},
        {{1752, 9, 3, 0, 0, 0}, "1752-09-03 00:00:00"},
        {{1752, 9, 31, 0, 0, 0}, "1752-10-01 00:00:00"},
        {{2024, 2, 29, 12, 0, 0}, "2024-02-29 12:00:00"},
    };
    // The 1700 and 1900 cases show the leap rule following the calendar: 1700 keeps February 29
    // while 1900 rolls to March 1, and September 1752 holds 30 days, with the 3rd left as it
    // stands.
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        t.normalize();
        EXPECT_EQ(c.expected, fieldText(t)) << fieldText(c.input);
    }
}

// Field values at the ends of their range carry without overflow; a year beyond the field's
// range is saturated. Expected values: the same rules computed with unbounded integers (the
// first also by Python's datetime).
TEST(CICalendarDateTimeTest, NormalizeCarriesExtremeFieldValuesWithoutOverflow) {
    // A year already at INT32_MAX stays there while month 13 wraps to January, and INT32_MIN
    // likewise keeps its year when month 0 borrows December.
    const int32_t max = INT32_MAX;
    const int32_t min = INT32_MIN;
    const struct {
        CICalendarDateTime input;
        const char* expected;
    } cases[] = {
        {{2000, 1, 1, 0, max, 60}, "6083-01-23 02:08:00"},
        {{1970, 1, 1, 0, min, -1}, "-2113-01-06 21:51:59"},
        {{2000, 1, 1, max, max, max}, "251134-11-20 12:21:07"},
        {{2000, 1, min, min, min, min}, "-6126620-06-04 10:37:52"},
        {{2000, 1, max, 23, 59, 60}, "5881610-07-11 00:00:00"},
        {{max, 13, 1, 0, 0, 0}, "2147483647-01-01 00:00:00"},
        {{min, 0, 1, 0, 0, 0}, "-2147483648-12-01 00:00:00"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        t.normalize();
        EXPECT_EQ(c.expected, fieldText(t)) << fieldText(c.input);
    }
}

// Day counts far beyond a month land on the day that the days since the epoch (worked out
// from the calendar's tables, not by normalize) say, across leap years, centuries and the
// change of calendar in 1752, forwards and backwards.
TEST(CICalendarDateTimeTest, NormalizeLandsLongDayCountsOnTheirDay) {
    // Offsets sit on both sides of the one-year, four-year, century and 400-year (146097 days)
    // lengths, reaching out to 3000000 days either way.
    const int64_t offsets[] = {1,       -1,     27,      -28,     365,     -366,   1461,
                               -1461,   36524,  -36525,  146096,  -146098, 146097, 200000,
                               -200000, 400000, -401000, 3000000, -3000000};
    int checked = 0;
    for (const int32_t year : {1600, 1751, 1752, 1753, 1899, 1900, 2000, 2023, 2024}) {
        for (int32_t month = 1; month <= 12; ++month) {
            const CICalendarDateTime first(year, month, 1, 0, 0, 0);
            for (const int64_t offset : offsets) {
                CICalendarDateTime t = first;
                t.day = static_cast<int32_t>(1 + offset);
                t.normalize();
                // getDaysSinceEpoch reads the fields directly, so this sets normalize against an
                // independent count: the month's first day plus the offset.
                ASSERT_EQ(first.getDaysSinceEpoch() + offset, t.getDaysSinceEpoch())
                    << year << "-" << month << " + " << offset << " gave " << fieldText(t);
                // After normalize the day must fit within a month.
                ASSERT_GE(t.day, 1);
                ASSERT_LE(t.day, 31);
                ++checked;
            }
        }
    }
    // 9 years times 12 months times 19 offsets, so no iteration was skipped.
    EXPECT_EQ(9 * 12 * 19, checked);
}

TEST(CICalendarDateTimeTest, NormalizeClearsTheTimeOfADateOnlyAfterItsCarry) {
    // The 25 hours carry one day first, to the 16th, and only then is the time cleared to
    // midnight.
    CICalendarDateTime t = dateOnly(2024, 1, 15);
    t.hours = 25;
    t.minutes = 30;
    t.seconds = 10;
    t.normalize();
    EXPECT_EQ("2024-01-16 00:00:00", fieldText(t));
    EXPECT_TRUE(t.dateOnly);
}

TEST(CICalendarDateTimeTest, NormalizeInvalidatesTheCache) {
    CICalendarDateTime t(2024, 1, 1, 0, 0, 0, utcZone());
    const int64_t before = t.getPosixSeconds();
    t.day += 1;
    // Writing a field directly leaves posixValid set, so a UTC value returns its stale cache.
    EXPECT_EQ(before, t.getPosixSeconds()) << "a direct write keeps the cache";
    t.normalize();
    // normalize clears posixValid, and the next read recomputes the seconds one day later.
    EXPECT_FALSE(t.posixValid);
    EXPECT_EQ(before + 86400, t.getPosixSeconds());
}

TEST(CICalendarDateTimeTest, OffsetBy) {
    // For months, a day the target month cannot hold makes the step repeat by the same count until
    // a month holds it: January 31 plus one month skips February for March 31, and February 29,
    // 2024 plus 12 months goes on to 2028. Years do no such stepping, so February 29 plus one year
    // carries to March 1.
    const struct {
        CICalendarDateTime input;
        int32_t unit;
        int32_t count;
        const char* expected;
    } cases[] = {
        {{2024, 1, 31, 8, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 1, "2024-03-31 08:00:00"},
        {{2024, 3, 31, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, -1, "2024-01-31 00:00:00"},
        {{2024, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 12, "2028-02-29 00:00:00"},
        {{2024, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, -12, "2020-02-29 00:00:00"},
        {{2096, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 12, "2104-02-29 00:00:00"},
        {{2024, 5, 31, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 1, "2024-07-31 00:00:00"},
        {{2024, 12, 15, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 1, "2025-01-15 00:00:00"},
        {{2024, 1, 15, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, -13, "2022-12-15 00:00:00"},
        {{2024, 2, 30, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 0, "2024-03-01 00:00:00"},
        {{2024, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_YEARS, 1, "2025-03-01 00:00:00"},
        {{2024, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_YEARS, 4, "2028-02-29 00:00:00"},
        {{2024, 12, 31, 23, 59, 59}, CICalendarDateTime::OFFSET_SECONDS, 1, "2025-01-01 00:00:00"},
        {{2024, 1, 1, 0, 0, 0}, CICalendarDateTime::OFFSET_MINUTES, -1, "2023-12-31 23:59:00"},
        {{2024, 2, 28, 23, 0, 0}, CICalendarDateTime::OFFSET_HOURS, 25, "2024-03-01 00:00:00"},
        {{2024, 3, 1, 0, 0, 0}, CICalendarDateTime::OFFSET_DAYS, -1, "2024-02-29 00:00:00"},
        {{2024, 12, 28, 0, 0, 0}, CICalendarDateTime::OFFSET_WEEKS, 1, "2025-01-04 00:00:00"},
        {{2024, 1, 1, 0, 0, 0}, CICalendarDateTime::OFFSET_WEEKS, -1, "2023-12-25 00:00:00"},
        {{2024, 1, 32, 0, 0, 0}, 7, 5, "2024-02-01 00:00:00"},
        {{2024, 1, 32, 0, 0, 0}, -1, 5, "2024-02-01 00:00:00"},
        // Days that no month reached can hold: the first step, then the carry.
        {{2024, 1, 40, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 1, "2024-03-11 00:00:00"},
        {{2023, 4, 31, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 12, "2024-05-01 00:00:00"},
        {{2023, 2, 30, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, -12, "2022-03-02 00:00:00"},
        {{2001, 2, 29, 0, 0, 0}, CICalendarDateTime::OFFSET_MONTHS, 4800, "2401-03-01 00:00:00"},
    };
    // For example, 2023-04-31 plus 12 months stops at 2024-04-31 and carries to May 1, and
    // 2001-02-29 plus 4800 months steps 400 years to 2401, which is not a leap year, and carries
    // to March 1.
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        // Units 7 and -1 match no offset kind; the expected values show the count ignored and only
        // the carry of January 32 done.
        t.offsetBy(c.unit, c.count);
        EXPECT_EQ(c.expected, fieldText(t))
            << fieldText(c.input) << " unit " << c.unit << " count " << c.count;
    }
}

TEST(CICalendarDateTimeTest, SetMonthDayAndYearDay) {
    // A month day of -1 counts back from the month's end, so every start day in February 2024
    // lands on the 29th with the time of day untouched.
    for (int32_t d = 1; d <= 29; ++d) {
        CICalendarDateTime t(2024, 2, d, 10, 0, 0);
        t.setMonthDay(-1);
        EXPECT_EQ("2024-02-29 10:00:00", fieldText(t)) << d;
    }
    // Positive month days past the month's end carry, so February 31 gives March 2. Year day 60 is
    // the leap day only in a leap year, negative year days count back from December 31, and 367
    // runs into the next year.
    const struct {
        CICalendarDateTime input;
        bool yearDay;
        int32_t n;
        const char* expected;
    } cases[] = {
        {{2024, 2, 10, 0, 0, 0}, false, -2, "2024-02-28 00:00:00"},
        {{2024, 2, 10, 0, 0, 0}, false, 31, "2024-03-02 00:00:00"},
        {{2024, 12, 10, 0, 0, 0}, false, -1, "2024-12-31 00:00:00"},
        {{2024, 5, 10, 0, 0, 0}, true, 60, "2024-02-29 00:00:00"},
        {{2023, 5, 10, 0, 0, 0}, true, 60, "2023-03-01 00:00:00"},
        {{2024, 5, 10, 0, 0, 0}, true, -1, "2024-12-31 00:00:00"},
        {{2024, 5, 10, 0, 0, 0}, true, -366, "2024-01-01 00:00:00"},
        {{2024, 5, 10, 0, 0, 0}, true, 367, "2025-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        if (c.yearDay) {
            t.setYearDay(c.n);
        } else {
            t.setMonthDay(c.n);
        }
        EXPECT_EQ(c.expected, fieldText(t)) << fieldText(c.input) << " " << c.n;
    }
}

TEST(CICalendarDateTimeTest, SettersWithZeroChangeNothingAndDoNotNormalize) {
    // January 40 stays unnormalized and the cache stays valid, so a zero argument must return
    // before any write or normalize.
    CICalendarDateTime t(2024, 1, 40, 0, 0, 0, utcZone());
    t.getPosixSeconds();
    t.setMonthDay(0);
    t.setYearDay(0);
    t.setWeekNumber(0);
    EXPECT_EQ("2024-01-40 00:00:00", fieldText(t));
    EXPECT_TRUE(t.posixValid);
}

TEST(CICalendarDateTimeTest, SetDayOfWeekInMonthAndInYear) {
    // May 2024 begins on a Wednesday (weekday 3), so its fifth Saturday runs past the month to
    // June 1, and -2 with Monday picks the second-last Monday, the 20th. In these cases an ordinal
    // of 0 lands on the first day of the month or year whatever weekday is asked, and the time of
    // day is kept throughout.
    const struct {
        CICalendarDateTime input;
        bool inYear;
        int32_t n;
        int32_t weekday;
        const char* expected;
    } cases[] = {
        {{2024, 5, 20, 7, 15, 0}, false, -1, 5, "2024-05-31 07:15:00"},
        {{2024, 5, 20, 0, 0, 0}, false, 1, 0, "2024-05-05 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, 1, 3, "2024-05-01 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, 5, 3, "2024-05-29 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, 5, 6, "2024-06-01 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, -2, 1, "2024-05-20 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, -1, 6, "2024-05-25 00:00:00"},
        {{2024, 5, 20, 0, 0, 0}, false, 0, 4, "2024-05-01 00:00:00"},
        {{2024, 2, 20, 0, 0, 0}, false, -1, 4, "2024-02-29 00:00:00"},
        {{2023, 7, 20, 9, 0, 0}, true, 1, 1, "2023-01-02 09:00:00"},
        {{2023, 7, 20, 0, 0, 0}, true, 1, 0, "2023-01-01 00:00:00"},
        {{2023, 7, 20, 0, 0, 0}, true, 53, 0, "2023-12-31 00:00:00"},
        {{2023, 7, 20, 0, 0, 0}, true, -1, 0, "2023-12-31 00:00:00"},
        {{2023, 7, 20, 0, 0, 0}, true, -1, 1, "2023-12-25 00:00:00"},
        {{2024, 7, 20, 0, 0, 0}, true, -1, 6, "2024-12-28 00:00:00"},
        {{2024, 7, 20, 0, 0, 0}, true, -1, 2, "2024-12-31 00:00:00"},
        {{2024, 7, 20, 0, 0, 0}, true, 1, 0, "2024-01-07 00:00:00"},
        {{2024, 7, 20, 0, 0, 0}, true, 0, 3, "2024-01-01 00:00:00"},
    };
    // 2023 begins on a Sunday and has 53 Sundays, so both 53 and -1 with weekday 0 land on
    // December 31.
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        if (c.inYear) {
            t.setDayOfWeekInYear(c.n, c.weekday);
        } else {
            t.setDayOfWeekInMonth(c.n, c.weekday);
        }
        EXPECT_EQ(c.expected, fieldText(t))
            << fieldText(c.input) << (c.inYear ? " year " : " month ") << c.n << " " << c.weekday;
    }
}

TEST(CICalendarDateTimeTest, OrdinalsOfMillionsOfWeeksStayInRange) {
    // The day lies beyond the 32-bit day field: the farthest day it holds, millions of
    // years away, and no overflow on the way (the sanitizers abort on one).
    const struct {
        int32_t n;
        bool later;
    } cases[] = {{INT32_MAX, true}, {INT32_MIN, false}, {INT32_MAX / 7 + 1, true}};
    // INT32_MAX / 7 + 1 is the smallest week count whose days no longer fit in int32_t.
    for (const auto& c : cases) {
        CICalendarDateTime month(2024, 5, 20, 0, 0, 0);
        month.setDayOfWeekInMonth(c.n, 1);
        CICalendarDateTime year(2024, 5, 20, 0, 0, 0);
        year.setDayOfWeekInYear(c.n, 1);
        CICalendarDateTime week(2024, 5, 20, 0, 0, 0);
        week.setWeekNumber(c.n);
        for (const CICalendarDateTime* t : {&month, &year, &week}) {
            // A year beyond 5000000 either way shows the value was pushed to the far end of the
            // day field's reach rather than wrapped to a nearby date; INT32_MAX days from 2000
            // reaches year 5881610.
            EXPECT_EQ(c.later, t->year > 5000000) << c.n << ": " << fieldText(*t);
            EXPECT_EQ(!c.later, t->year < -5000000) << c.n << ": " << fieldText(*t);
        }
    }
    // An ordinal this far out can match no day of any month.
    EXPECT_FALSE(CICalendarDateTime(2024, 5, 20, 0, 0, 0).isDayOfWeekInMonth(INT32_MIN, 1));
}

TEST(CICalendarDateTimeTest, IsMonthDayAndIsDayOfWeekInMonth) {
    const CICalendarDateTime leapDay(2024, 2, 29, 0, 0, 0);
    const CICalendarDateTime feb28(2024, 2, 28, 0, 0, 0);
    // -1 names the last day of the month, so it matches February 29 in 2024 and February 28 in
    // 2023, while 0 matches no day.
    EXPECT_TRUE(leapDay.isMonthDay(-1));
    EXPECT_TRUE(leapDay.isMonthDay(29));
    EXPECT_FALSE(leapDay.isMonthDay(0));
    EXPECT_TRUE(feb28.isMonthDay(-2));
    EXPECT_FALSE(feb28.isMonthDay(-1));
    EXPECT_TRUE(CICalendarDateTime(2023, 2, 28, 0, 0, 0).isMonthDay(-1));

    const CICalendarDateTime lastFriday(2024, 5, 31, 0, 0, 0);
    // May 31, 2024 is the fifth and last Friday of the month; an ordinal of 0 matches any Friday
    // in the month but no other weekday.
    EXPECT_TRUE(lastFriday.isDayOfWeekInMonth(-1, 5));
    EXPECT_TRUE(lastFriday.isDayOfWeekInMonth(5, 5));
    EXPECT_TRUE(lastFriday.isDayOfWeekInMonth(0, 5));
    EXPECT_FALSE(lastFriday.isDayOfWeekInMonth(4, 5));
    EXPECT_FALSE(lastFriday.isDayOfWeekInMonth(-1, 4));
    EXPECT_FALSE(lastFriday.isDayOfWeekInMonth(0, 4));
}

TEST(CICalendarDateTimeTest, WeekNumbers) {
    // 2023 starts on a Sunday and its week 2 begins on Saturday, January 7. 2021 starts on a
    // Friday and keeps January 1 to 8 in week 1, with week 2 beginning on Saturday the 9th. 2022
    // starts on a Saturday and its week 2 begins on the 8th. Both December 31 cases are week 53.
    const struct {
        CICalendarDateTime date;
        int32_t week;
    } cases[] = {
        {{2023, 1, 1, 0, 0, 0}, 1}, {{2023, 1, 6, 0, 0, 0}, 1},    {{2023, 1, 7, 0, 0, 0}, 2},
        {{2021, 1, 1, 0, 0, 0}, 1}, {{2021, 1, 2, 0, 0, 0}, 1},    {{2021, 1, 8, 0, 0, 0}, 1},
        {{2021, 1, 9, 0, 0, 0}, 2}, {{2022, 1, 1, 0, 0, 0}, 1},    {{2022, 1, 7, 0, 0, 0}, 1},
        {{2022, 1, 8, 0, 0, 0}, 2}, {{2023, 12, 31, 0, 0, 0}, 53}, {{2024, 12, 31, 0, 0, 0}, 53},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.week, c.date.getWeekNumber()) << fieldText(c.date);
        EXPECT_TRUE(c.date.isWeekNumber(c.week)) << fieldText(c.date);
        EXPECT_FALSE(c.date.isWeekNumber(c.week + 1)) << fieldText(c.date);
    }
    // Week 0 matches no date.
    EXPECT_FALSE(CICalendarDateTime(2021, 1, 1, 0, 0, 0).isWeekNumber(0));
}

TEST(CICalendarDateTimeTest, SetWeekNumber) {
    // Each positive week number lands on a Saturday and keeps the time of day: week 1 of 2023
    // gives January 7, and week 53 of 2023 runs into January 6, 2024, the same day that -1 names.
    const struct {
        CICalendarDateTime input;
        int32_t n;
        const char* expected;
    } cases[] = {
        {{2023, 6, 15, 10, 30, 0}, 1, "2023-01-07 10:30:00"},
        {{2021, 6, 15, 0, 0, 0}, 1, "2021-01-02 00:00:00"},
        {{2023, 6, 15, 0, 0, 0}, 2, "2023-01-14 00:00:00"},
        {{2023, 6, 15, 0, 0, 0}, 53, "2024-01-06 00:00:00"},
        {{2023, 6, 15, 0, 0, 0}, -1, "2024-01-06 00:00:00"},
        {{2024, 6, 15, 0, 0, 0}, -1, "2025-01-04 00:00:00"},
        {{2024, 6, 15, 0, 0, 0}, -2, "2024-12-28 00:00:00"},
        {{2022, 6, 15, 0, 0, 0}, -1, "2022-12-31 00:00:00"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        t.setWeekNumber(c.n);
        EXPECT_EQ(c.expected, fieldText(t)) << fieldText(c.input) << " " << c.n;
        if (c.n > 0) {
            EXPECT_EQ(6, t.getDayOfWeek()) << fieldText(t);
        }
    }
    // In 2021, which begins on a Friday, the Saturday that week 1 gives is itself in week 1.
    EXPECT_EQ(1, CICalendarDateTime(2021, 1, 2, 0, 0, 0).getWeekNumber());
}

TEST(CICalendarDateTimeTest, SetWeekNumberLandsOneWeekBeforeItsNumberUnlessTheYearStartsLate) {
    // Across 21 years, the Saturday that setWeekNumber lands on reports week n + 1 unless January
    // 1 falls on a Friday or Saturday (weekday 5 or 6), where it reports n.
    for (int32_t year = 2015; year <= 2035; ++year) {
        const int32_t first = CICalendarDateTime(year, 1, 1, 0, 0, 0).getDayOfWeek();
        for (int32_t n = 1; n <= 51; ++n) {
            CICalendarDateTime t(year, 3, 3, 0, 0, 0);
            t.setWeekNumber(n);
            ASSERT_EQ(first >= 5 ? n : n + 1, t.getWeekNumber()) << year << " week " << n;
        }
    }
}

TEST(CICalendarDateTimeTest, DayCounts) {
    // February 29, 2000 is day 11016 and a Tuesday (weekday 2). January 32, 2024 is counted from
    // the raw fields as day 32 of the year, the same day as February 1.
    const struct {
        CICalendarDateTime date;
        int32_t daysSinceEpoch;
        int32_t weekday;
        int32_t yearDay;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0, 4, 1},         {{1969, 12, 31, 0, 0, 0}, -1, 3, 365},
        {{2000, 2, 29, 0, 0, 0}, 11016, 2, 60},   {{2024, 5, 5, 0, 0, 0}, 19848, 0, 126},
        {{2024, 12, 31, 0, 0, 0}, 20088, 2, 366}, {{2023, 3, 1, 0, 0, 0}, 19417, 3, 60},
        {{2101, 1, 1, 0, 0, 0}, 47847, 6, 1},     {{1900, 1, 1, 0, 0, 0}, -25567, 1, 1},
        {{2024, 1, 32, 0, 0, 0}, 19754, 4, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.daysSinceEpoch, c.date.getDaysSinceEpoch()) << fieldText(c.date);
        EXPECT_EQ(c.weekday, c.date.getDayOfWeek()) << fieldText(c.date);
        EXPECT_EQ(c.yearDay, c.date.getYearDay()) << fieldText(c.date);
    }
    // 2100 is not a leap year, so its last day is followed one plain day later by January 1, 2101.
    const CICalendarDateTime last(2100, 12, 31, 0, 0, 0, utcZone());
    const CICalendarDateTime next(2101, 1, 1, 0, 0, 0, utcZone());
    EXPECT_EQ(86400, next.getPosixSeconds() - last.getPosixSeconds());
}

TEST(CICalendarDateTimeTest, ConsecutiveDaysDifferByOneAcrossFourCenturies) {
    // Stepping one day at a time from 1600 to 2401 checks that the day count and the weekday
    // advance by exactly one across every month, year and century boundary, 1752 included.
    CICalendarDateTime t(1600, 1, 1, 0, 0, 0);
    int32_t previous = t.getDaysSinceEpoch();
    int32_t weekday = t.getDayOfWeek();
    while (t.year < 2401) {
        t.day += 1;
        t.normalize();
        ASSERT_EQ(previous + 1, t.getDaysSinceEpoch()) << fieldText(t);
        // Weekdays run from 0 to 6, so the expected weekday wraps with modulo 7.
        weekday = (weekday + 1) % 7;
        ASSERT_EQ(weekday, t.getDayOfWeek()) << fieldText(t);
        previous = t.getDaysSinceEpoch();
    }
}

TEST(CICalendarDateTimeTest, PosixSecondsCountTheTimeOfDayAndTheOffset) {
    // The fixed store puts Asia/Tokyo nine hours ahead of UTC and America/Test three and a half
    // hours behind, as the expected seconds show: 09:00 in Tokyo and 20:30 the evening before in
    // America/Test are both 2024-01-15 00:00 UTC.
    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    CICalendarDateTime dateOnlyWithTime = dateOnly(2024, 1, 15);
    dateOnlyWithTime.timezone = utcZone();
    // A date-only value still counts its hour field, adding 7200 seconds.
    dateOnlyWithTime.hours = 2;
    EXPECT_EQ(1705276800 + 7200, dateOnlyWithTime.getPosixSeconds());

    const CICalendarDateTime tokyo(2024, 1, 15, 9, 0, 0, makeZone(false, "Asia/Tokyo"));
    EXPECT_EQ(1705276800, tokyo.getPosixSeconds());
    const CICalendarDateTime westward(2024, 1, 14, 20, 30, 0, makeZone(false, "America/Test"));
    EXPECT_EQ(1705276800, westward.getPosixSeconds());
}

TEST(CICalendarDateTimeTest, PosixSecondsOfFloatingValuesAreNotTrusted) {
    CICalendarDateTime floating(2024, 1, 15, 0, 0, 0);
    // A floating value is recomputed on each read, so a direct field write shows at once.
    EXPECT_EQ(1705276800, floating.getPosixSeconds());
    floating.day = 16;  // no normalize: only a floating value sees the change
    EXPECT_EQ(1705276800 + 86400, floating.getPosixSeconds());

    // With no store registered here, Tokyo midnight reads as UTC midnight, and the named value
    // then reuses its cache.
    CICalendarDateTime named(2024, 1, 15, 0, 0, 0, makeZone(false, "Asia/Tokyo"));
    EXPECT_EQ(1705276800, named.getPosixSeconds());
    named.day = 16;
    EXPECT_EQ(1705276800, named.getPosixSeconds());
}

TEST(CICalendarDateTimeTest, Parse) {
    // The starting value has a filled cache, so posixValid afterwards shows whether the parse
    // touched the value.
    CICalendarDateTime before(2001, 2, 3, 4, 5, 6, makeZone(false, "Asia/Tokyo"));
    before.getPosixSeconds();
    // An eight-character date sets the date and marks it date only while keeping the old time. A
    // time needs 'T' and six digits, and only an uppercase 'Z' right after them sets UTC, whatever
    // follows. Fields are stored unnormalized, a leading space or minus is read as part of the
    // year, and non-digit months give the values shown.
    const struct {
        const char* text;
        const char* fields;
        bool dateOnly;
        bool utc;
    } cases[] = {
        {"2024011", "2001-02-03 04:05:06", false, false},
        {"", "2001-02-03 04:05:06", false, false},
        {"20240115", "2024-01-15 04:05:06", true, false},
        {"20240115T093000", "2024-01-15 09:30:00", false, false},
        {"20240115T093000Z", "2024-01-15 09:30:00", false, true},
        {"20240115T093000z", "2024-01-15 09:30:00", false, false},
        {"20240115T093000Zjunk", "2024-01-15 09:30:00", false, true},
        {"20240115T0930", "2024-01-15 04:05:06", true, false},
        {"20240115T09300", "2024-01-15 04:05:06", true, false},
        {"20240115X093000Z", "2024-01-15 04:05:06", true, false},
        {"20241315", "2024-13-15 04:05:06", true, false},
        {" 9990101", "999-01-01 04:05:06", true, false},
        {"-0010101", "-1-01-01 04:05:06", true, false},
        {"2024ab15", "2024-00-15 04:05:06", true, false},
        {"20241x15", "2024-01-15 04:05:06", true, false},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = before;
        t.parse(c.text);
        EXPECT_EQ(c.fields, fieldText(t)) << c.text;
        // Text of seven characters or fewer, the empty text included, leaves every field, the flag
        // and the cache as they were.
        const bool unchanged = std::string(c.text).size() <= 7;
        EXPECT_EQ(unchanged ? before.dateOnly : c.dateOnly, t.dateOnly) << c.text;
        EXPECT_EQ(c.utc, t.timezone.utc) << c.text;
        // Parsing never replaces the zone name.
        EXPECT_EQ("Asia/Tokyo", t.timezone.tzid) << c.text;
        EXPECT_EQ(unchanged, t.posixValid) << c.text;
    }
}

TEST(CICalendarDateTimeTest, ParseOfAFloatingTextClearsTheUtcFlag) {
    // Starting from a UTC value shows that a floating or date-only text clears the flag rather
    // than leaving it set.
    CICalendarDateTime t = CICalendarDateTime::nowUtc();
    t.parse("20240115T093000");
    EXPECT_FALSE(t.timezone.utc);
    t.parse("20240116");
    EXPECT_FALSE(t.timezone.utc);
    EXPECT_TRUE(t.dateOnly);
}

TEST(CICalendarDateTimeTest, ToTextAndRoundTrip) {
    // Years under four digits are padded with spaces, not zeros, and only a UTC zone adds 'Z'; a
    // named zone writes the same text as a floating one.
    const struct {
        CICalendarDateTime value;
        bool dateOnly;
        const char* text;
    } cases[] = {
        {{999, 1, 1, 0, 0, 0}, true, " 9990101"},
        {{5, 12, 31, 0, 0, 0}, true, "   51231"},
        {{2024, 1, 15, 0, 0, 0}, true, "20240115"},
        {{2024, 1, 15, 9, 30, 5, utcZone()}, false, "20240115T093005Z"},
        {{2024, 1, 15, 9, 30, 5}, false, "20240115T093005"},
        {{2024, 1, 15, 9, 30, 5, makeZone(false, "Asia/Tokyo")}, false, "20240115T093005"},
        {{999, 1, 1, 23, 59, 59, utcZone()}, false, " 9990101T235959Z"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = c.value;
        t.dateOnly = c.dateOnly;
        EXPECT_EQ(c.text, t.toText());
        std::ostringstream os;
        // generate writes the same text to a stream.
        t.generate(os);
        EXPECT_EQ(c.text, os.str());

        CICalendarDateTime back;
        // Parsing the text back must give a value that compare finds equal.
        back.parse(c.text);
        EXPECT_EQ(c.text, back.toText());
        EXPECT_EQ(0, back.compare(t)) << c.text;
    }
    // toText writes the stored fields without normalizing them.
    CICalendarDateTime raw(2024, 13, 40, 25, 61, 61);
    EXPECT_EQ("20241340T256161", raw.toText());
}

TEST(CICalendarDateTimeTest, Compare) {
    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    const CICalendarTimezone tokyo = makeZone(false, "Asia/Tokyo");
    const CICalendarTimezone floating = makeZone(false, "");
    // A date-only value equals any time on its own day, on either side of the comparison. Under
    // the fixed store Tokyo 09:00 is UTC midnight, and a floating 10:00 compares later than UTC
    // 09:00. January 32 sorts before February 1 because the stored fields are compared without
    // carrying.
    const struct {
        CICalendarDateTime a;
        CICalendarDateTime b;
        int32_t expected;
        const char* label;
    } cases[] = {
        {dateOnly(2024, 1, 15), {2024, 1, 15, 23, 59, 59, utcZone()}, 0, "date only vs UTC"},
        {dateOnly(2024, 1, 15), {2024, 1, 15, 23, 59, 59, tokyo}, 0, "date only vs named"},
        {{2024, 1, 15, 23, 59, 59, tokyo}, dateOnly(2024, 1, 15), 0, "named vs date only"},
        {dateOnly(2024, 1, 15), {2024, 1, 16, 0, 0, 0, utcZone()}, -1, "date only, next day"},
        {dateOnly(2024, 2, 1), {2024, 1, 31, 23, 0, 0, utcZone()}, 1, "date only, day before"},
        {{2024, 1, 15, 10, 0, 0, floating}, {2024, 1, 15, 9, 0, 0, utcZone()}, 1, "floating"},
        {{2024, 1, 15, 9, 0, 0, tokyo}, {2024, 1, 15, 0, 0, 0, utcZone()}, 0, "same instant"},
        {{2024, 1, 15, 9, 0, 0, tokyo}, {2024, 1, 15, 0, 0, 1, utcZone()}, -1, "a second later"},
        {{2024, 1, 15, 8, 0, 0, utcZone()}, {2024, 1, 15, 9, 0, 0, tokyo}, 1, "UTC vs named"},
        {{2024, 1, 15, 9, 0, 0, tokyo}, {2024, 1, 15, 9, 0, 0, tokyo}, 0, "equal fields"},
        {{2024, 1, 32, 0, 0, 0}, {2024, 2, 1, 0, 0, 0}, -1, "fields as stored"},
        {{2024, 1, 15, 0, 0, 2}, {2024, 1, 15, 0, 0, 1}, 1, "seconds"},
        {{2023, 12, 31, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, -1, "year"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.a.compare(c.b)) << c.label;
        // Swapping the operands must flip the sign.
        EXPECT_EQ(-c.expected, c.b.compare(c.a)) << c.label;
    }
}

TEST(CICalendarDateTimeTest, CompareAcrossZonesWithoutStoreReadsNamedZonesAsUtc) {
    // Without a registered store, the Tokyo value reads as UTC, so 10:00 there is later than 09:00
    // UTC, and compare fills both caches.
    const CICalendarDateTime tokyo(2024, 1, 15, 10, 0, 0, makeZone(false, "Asia/Tokyo"));
    const CICalendarDateTime utc(2024, 1, 15, 9, 0, 0, utcZone());
    EXPECT_EQ(1, tokyo.compare(utc));
    EXPECT_TRUE(tokyo.posixValid);
    EXPECT_TRUE(utc.posixValid);
}

TEST(CICalendarDateTimeTest, Subtract) {
    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    const CICalendarTimezone tokyo = makeZone(false, "Asia/Tokyo");
    // A floating operand takes the named zone of the other side: floating 09:00 minus Tokyo 00:00
    // is nine hours, since Tokyo 00:00 is 15:00 UTC the day before and floating 09:00 read in
    // Tokyo is UTC midnight. Against UTC it reads as UTC, and a date-only operand counts from its
    // midnight. The 2100 span exceeds what a signed 32-bit seconds count holds.
    const struct {
        CICalendarDateTime a;
        CICalendarDateTime b;
        int64_t seconds;
        const char* label;
    } cases[] = {
        {{2024, 1, 2, 0, 0, 0, utcZone()}, {2024, 1, 1, 0, 0, 0, utcZone()}, 86400, "UTC"},
        {{2024, 1, 1, 0, 0, 0, utcZone()}, {2024, 1, 2, 0, 0, 0, utcZone()}, -86400, "backwards"},
        {{2024, 1, 15, 9, 0, 0, tokyo}, {2024, 1, 15, 0, 0, 0, utcZone()}, 0, "named vs UTC"},
        {{2024, 1, 15, 9, 0, 0}, {2024, 1, 15, 9, 0, 0, utcZone()}, 0, "floating as UTC"},
        {{2024, 1, 15, 9, 0, 0, utcZone()}, {2024, 1, 15, 8, 0, 0}, 3600, "UTC minus floating"},
        {{2024, 1, 15, 9, 0, 0, tokyo}, {2024, 1, 15, 9, 0, 0}, 0, "floating takes named"},
        {{2024, 1, 15, 9, 0, 0}, {2024, 1, 15, 0, 0, 0, tokyo}, 32400, "floating takes named 2"},
        {{2024, 3, 1, 0, 0, 0}, {2024, 2, 28, 0, 0, 0}, 172800, "two floating"},
        {dateOnly(2024, 1, 16), {2024, 1, 15, 12, 0, 0, utcZone()}, 43200, "date only"},
        {{2100, 1, 1, 0, 0, 0, utcZone()},
         {1970, 1, 1, 0, 0, 0, utcZone()},
         4102444800,
         "beyond 68 years"},
    };
    for (const auto& c : cases) {
        const CICalendarDuration span = c.a - c.b;
        EXPECT_EQ(c.seconds, span.getTotalSeconds()) << c.label;
        // forward holds the sign of the span.
        EXPECT_EQ(c.seconds >= 0, span.forward) << c.label;
    }
    const CICalendarDuration week = CICalendarDateTime(2024, 1, 8, 0, 0, 0, utcZone()) -
                                    CICalendarDateTime(2024, 1, 1, 0, 0, 0, utcZone());
    // A seven-day span comes back as one week, not seven days.
    EXPECT_EQ(1u, week.weeks);
    EXPECT_EQ(0u, week.days);
}

TEST(CICalendarDateTimeTest, AddDuration) {
    CICalendarDuration twoHours;
    twoHours.hours = 2;
    CICalendarDuration backOneWeek;
    backOneWeek.weeks = 1;
    backOneWeek.forward = false;
    CICalendarDuration longSpan;
    // 4102444800 seconds is the 1970-to-2100 span from the subtraction cases.
    longSpan.setTotalSeconds(4102444800);

    const CICalendarDateTime t(2024, 1, 31, 23, 0, 0, makeZone(false, "Asia/Tokyo"));
    // Addition returns a new value that keeps the zone and has no cache, and it leaves the operand
    // unchanged.
    const CICalendarDateTime later = t + twoHours;
    EXPECT_EQ("2024-02-01 01:00:00", fieldText(later));
    EXPECT_EQ("Asia/Tokyo", later.timezone.tzid);
    EXPECT_FALSE(later.posixValid);
    EXPECT_EQ("2024-01-31 23:00:00", fieldText(t));

    EXPECT_EQ("2024-01-24 23:00:00", fieldText(t + backOneWeek));
    // A date-only value keeps its day and drops the added hours.
    const CICalendarDateTime day = dateOnly(2024, 3, 1) + twoHours;
    EXPECT_EQ("2024-03-01 00:00:00", fieldText(day));
    EXPECT_TRUE(day.dateOnly);
    EXPECT_EQ("2100-01-01 00:00:00", fieldText(CICalendarDateTime(1970, 1, 1, 0, 0, 0) + longSpan));
}

TEST(CICalendarDateTimeTest, AdjustTimezone) {
    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    // Fields move by the difference between the two offsets: Tokyo 09:00 to America/Test is twelve
    // and a half hours back, to 20:30 the day before. Because the Europe/Test offsets are read at
    // the original fields, that case does not check the instant. A floating input keeps its empty
    // zone name and its fields when given a named target.
    const struct {
        CICalendarDateTime input;
        CICalendarTimezone target;
        const char* expected;
        bool utc;
        const char* tzid;
        bool sameInstant;
    } cases[] = {
        {{2024, 1, 15, 0, 0, 0, utcZone()},
         makeZone(false, "Asia/Tokyo"),
         "2024-01-15 09:00:00",
         false,
         "Asia/Tokyo",
         true},
        {{2024, 1, 15, 9, 0, 0, makeZone(false, "Asia/Tokyo")},
         makeZone(false, "America/Test"),
         "2024-01-14 20:30:00",
         false,
         "America/Test",
         true},
        {{2024, 1, 15, 9, 0, 0, makeZone(false, "Asia/Tokyo")},
         utcZone(),
         "2024-01-15 00:00:00",
         true,
         "",
         true},
        // Both offsets are those of the fields before the shift.
        {{2024, 6, 30, 23, 30, 0, utcZone()},
         makeZone(false, "Europe/Test"),
         "2024-07-01 00:30:00",
         false,
         "Europe/Test",
         false},
        // A floating zone equals every zone: nothing moves.
        {{2024, 1, 15, 9, 0, 0, makeZone(false, "Asia/Tokyo")},
         makeZone(false, ""),
         "2024-01-15 09:00:00",
         false,
         "Asia/Tokyo",
         true},
        {{2024, 1, 15, 9, 0, 0},
         makeZone(false, "Asia/Tokyo"),
         "2024-01-15 09:00:00",
         false,
         "",
         true},
    };
    for (const auto& c : cases) {
        CICalendarDateTime t = c.input;
        t.adjustTimezone(c.target);
        EXPECT_EQ(c.expected, fieldText(t)) << fieldText(c.input) << " to " << c.target.tzid;
        EXPECT_EQ(c.utc, t.timezone.utc) << fieldText(c.input);
        EXPECT_EQ(c.tzid, t.timezone.tzid) << fieldText(c.input);
        if (c.sameInstant) {
            EXPECT_EQ(c.input.getPosixSeconds(), t.getPosixSeconds()) << fieldText(c.input);
        }

        // toTimezone must give the same fields as adjustTimezone on a copy.
        const CICalendarDateTime copy = c.input.toTimezone(c.target);
        EXPECT_EQ(fieldText(t), fieldText(copy));
    }
}

TEST(CICalendarDateTimeTest, AdjustToUtc) {
    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    CICalendarDateTime tokyo(2024, 1, 1, 5, 0, 0, makeZone(false, "Asia/Tokyo"));
    // Tokyo 05:00 on New Year's Day is 20:00 UTC the evening before.
    tokyo.adjustToUtc();
    EXPECT_EQ("2023-12-31 20:00:00", fieldText(tokyo));
    EXPECT_TRUE(tokyo.timezone.utc);
    EXPECT_EQ("", tokyo.timezone.tzid);

    CICalendarDateTime floating(2024, 1, 1, 5, 0, 0);
    // A floating value keeps its fields and only takes the UTC flag.
    floating.adjustToUtc();
    EXPECT_EQ("2024-01-01 05:00:00", fieldText(floating));
    EXPECT_TRUE(floating.timezone.utc);

    // A value already in UTC is left without normalizing, so January 40 survives.
    CICalendarDateTime utc(2024, 1, 40, 0, 0, 0, utcZone());
    utc.adjustToUtc();
    EXPECT_EQ("2024-01-40 00:00:00", fieldText(utc)) << "a UTC value is left alone";
}

TEST(CICalendarDateTimeTest, ToDefaultTimezone) {
    const CICalendarDateTime named(2024, 1, 15, 9, 0, 0, makeZone(false, "Asia/Tokyo"));
    // Before any manager sets a default zone, the value keeps its own zone.
    EXPECT_EQ("Asia/Tokyo", named.toDefaultTimezone().timezone.tzid);

    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    CICalendarManager manager;
    // With UTC as the default, toDefaultTimezone moves Tokyo 09:00 to UTC midnight.
    manager.setDefaultTimezone("UTC");
    const CICalendarDateTime moved = named.toDefaultTimezone();
    EXPECT_TRUE(moved.timezone.utc);
    EXPECT_EQ("2024-01-15 00:00:00", fieldText(moved));
}

TEST(CICalendarDateTimeTest, CurrentTime) {
    // Calling std::time before and after bounds the seconds the new values must report.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const CICalendarDateTime utcNow = CICalendarDateTime::nowUtc();
    const CICalendarDateTime now = CICalendarDateTime::now();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));

    EXPECT_TRUE(utcNow.timezone.utc);
    EXPECT_EQ("", utcNow.timezone.tzid);
    EXPECT_FALSE(utcNow.dateOnly);
    // nowUtc leaves the cache empty, and the first getPosixSeconds fills it.
    EXPECT_FALSE(utcNow.posixValid);
    EXPECT_GE(utcNow.getPosixSeconds(), before);
    EXPECT_LE(utcNow.getPosixSeconds(), after);
    EXPECT_EQ('Z', utcNow.toText().back());

    // Moving into a floating zone changes nothing, so now() stays UTC.
    EXPECT_TRUE(now.timezone.utc);
    EXPECT_GE(now.getPosixSeconds(), before);
    EXPECT_LE(now.getPosixSeconds(), after);

    QmsyTest::FixedTimezoneStore store;
    QmsyTest::TimezoneStoreRegistration registration(store);
    // With the store registered, now in a named zone reports an instant in the same range under
    // that zone's name.
    const CICalendarDateTime tokyo = CICalendarDateTime::now(makeZone(false, "Asia/Tokyo"));
    EXPECT_EQ("Asia/Tokyo", tokyo.timezone.tzid);
    EXPECT_GE(tokyo.getPosixSeconds(), before);
    // The upper bound is read again because this call comes after the earlier bound was taken.
    EXPECT_LE(tokyo.getPosixSeconds(), std::time(nullptr));
}

TEST(CICalendarDateTimeTest, Today) {
    // The local date is read first and compared afterwards, and the test is skipped if midnight
    // passes between the two reads.
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    localtime_r(&clock, &local);
    const CICalendarDateTime today = CICalendarDateTime::today();
    const CICalendarDateTime todayUtc = CICalendarDateTime::today(utcZone());
    if (today.day != local.tm_mday) {
        GTEST_SKIP() << "the date changed during the test";
    }
    EXPECT_EQ(local.tm_year + 1900, today.year);
    EXPECT_EQ(local.tm_mon + 1, today.month);
    EXPECT_TRUE(today.dateOnly);
    // today gives a date-only value with a midnight time.
    EXPECT_EQ("00:00:00", fieldText(today).substr(fieldText(today).size() - 8));
    EXPECT_FALSE(today.timezone.utc);
    EXPECT_TRUE(todayUtc.timezone.utc);
    EXPECT_TRUE(todayUtc.dateOnly);
}

}  // namespace
