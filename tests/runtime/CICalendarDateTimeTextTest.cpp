/*
 * Checks how CICalendarDateTime turns itself into text: locale dates in several styles, locale
 * times on twelve- and twenty-four-hour clocks, the two joined, month and day names, and the
 * human-readable form with a numeric offset. Each test builds fixed date-times and compares the
 * strings exactly. A zone's name or offset appears only while a timezone store is registered,
 * either through QmsyTest's registration guard or through iCal::setTimezoneStore. Tests that need
 * one install the fixed test store and remove it again, so other tests see no store.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CalendarTables.h"
#include "tests/runtime/DateTimeTestSupport.h"

namespace {

using namespace iCal;
using QmsyTest::makeZone;
using QmsyTest::utcZone;

// Styles 0 to 2 include the year and styles 3 to 5 leave it out; each group runs from full names
// to abbreviations to digits. Styles outside 0 to 5, such as 6 and -1, give an empty string.
TEST(CICalendarDateTimeTextTest, LocaleDateStyles) {
    const CICalendarDateTime t(2024, 1, 15, 13, 7, 0);
    const struct {
        int32_t style;
        const char* expected;
    } cases[] = {
        {0, "Monday, January 15, 2024"},
        {1, "Mon, Jan 15, 2024"},
        {2, "01/15/2024"},
        {3, "Monday, January 15"},
        {4, "Mon, Jan 15"},
        {5, "01/15"},
        {6, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        // Streaming the style after the check labels any failure with the style that caused it.
        EXPECT_EQ(c.expected, t.getLocaleDate(c.style)) << c.style;
    }
    // Days below ten keep a leading zero (05, 01), and the weekday is worked out from the date
    // itself.
    EXPECT_EQ("Sunday, May 05, 2024", CICalendarDateTime(2024, 5, 5, 0, 0, 0).getLocaleDate(0));
    EXPECT_EQ("Thu, Feb 01, 2024", CICalendarDateTime(2024, 2, 1, 0, 0, 0).getLocaleDate(1));
}

// Hour 0 reads as 12 AM and hour 12 as 12 PM. Twelve-hour times don't pad the hour (1:07) while
// twenty-four-hour times do (09:05).
TEST(CICalendarDateTimeTextTest, LocaleTimeOnTwelveAndTwentyFourHourClocks) {
    const struct {
        int32_t hours;
        int32_t minutes;
        int32_t seconds;
        bool withSeconds;
        bool twelveHour;
        const char* expected;
    } cases[] = {
        {0, 5, 9, true, true, "12:05:09 AM"},  {13, 7, 0, true, true, "1:07:00 PM"},
        {12, 0, 0, false, true, "12:00 PM"},   {11, 59, 59, true, true, "11:59:59 AM"},
        {23, 0, 0, false, true, "11:00 PM"},   {1, 2, 3, false, true, "1:02 AM"},
        {0, 5, 9, true, false, "00:05:09"},    {13, 7, 0, false, false, "13:07"},
        {23, 59, 59, true, false, "23:59:59"}, {9, 5, 3, false, false, "09:05"},
    };
    for (const auto& c : cases) {
        const CICalendarDateTime t(2024, 1, 15, c.hours, c.minutes, c.seconds);
        // The last argument asks for a zone descriptor, but these date-times have no zone and no
        // store is registered, so nothing is appended.
        EXPECT_EQ(c.expected, t.getLocaleTime(c.withSeconds, c.twelveHour, true))
            << c.hours << ":" << c.minutes << ":" << c.seconds;
    }
}

TEST(CICalendarDateTimeTextTest, LocaleTimeWithZoneAppendsANonEmptyDescriptor) {
    const CICalendarDateTime utc(2024, 1, 15, 9, 5, 3, utcZone());
    // UTC adds " (UTC)" even without a store, and passing false as the zone flag drops it.
    EXPECT_EQ("09:05:03 (UTC)", utc.getLocaleTime(true, false, true));
    EXPECT_EQ("09:05:03", utc.getLocaleTime(true, false, false));
    const CICalendarDateTime tokyo(2024, 1, 15, 9, 5, 3, makeZone(false, "Asia/Tokyo"));
    // With no store registered, a named zone has no descriptor, so only the time is shown.
    EXPECT_EQ("9:05 AM", tokyo.getLocaleTime(false, true, true));

    QmsyTest::FixedTimezoneStore store;
    // The registration installs the store for the rest of this scope, and from here the Tokyo zone
    // resolves to JST.
    QmsyTest::TimezoneStoreRegistration registration(store);
    EXPECT_EQ("9:05 AM (JST)", tokyo.getLocaleTime(false, true, true));
}

TEST(CICalendarDateTimeTextTest, LocaleDateTime) {
    const CICalendarDateTime t(2024, 1, 15, 13, 7, 0, utcZone());
    // The date in the given style, a space, then the time; the three flags mean seconds,
    // twelve-hour clock and zone descriptor, in the same order as getLocaleTime.
    EXPECT_EQ("01/15/2024 1:07:00 PM (UTC)", t.getLocaleDateTime(2, true, true, true));
    EXPECT_EQ("Mon, Jan 15 13:07", t.getLocaleDateTime(4, false, false, false));
}

TEST(CICalendarDateTimeTextTest, MonthAndDayNames) {
    CICalendarDateTime t(2024, 5, 5, 0, 0, 0);
    EXPECT_EQ("May::Short", t.getMonthName(NAME_SHORT));
    EXPECT_EQ("May", t.getMonthName(NAME_LONG));
    EXPECT_EQ("M", t.getMonthName(NAME_INITIAL));
    // Months outside 1 to 12, here 13 and then 0, give an empty name.
    t.month = 13;
    EXPECT_EQ("", t.getMonthName(NAME_LONG));
    t.month = 0;
    EXPECT_EQ("", t.getMonthName(NAME_LONG));
    // Day indexes run from 0 for Sunday to 6 for Saturday.
    EXPECT_EQ("Sun", CICalendarDateTime::getShortDayName(0));
    EXPECT_EQ("Sat", CICalendarDateTime::getShortDayName(6));
}

// A date-only value leaves out the time and the offset. UTC and zoneless values print +0000. Named
// zones print the offset from the store, for example -0330 for America/Test.
TEST(CICalendarDateTimeTextTest, HumanReadable) {
    CICalendarDateTime dateOnly(2024, 5, 5, 0, 0, 0);
    dateOnly.dateOnly = true;
    const struct {
        CICalendarDateTime value;
        bool withStore;
        const char* expected;
    } cases[] = {
        {dateOnly, false, "Sun, 5 May::Short 2024"},
        {{2024, 1, 15, 9, 5, 3, utcZone()}, false, "Mon, 15 Jan 2024 09:05:03 +0000"},
        {{2024, 1, 15, 9, 5, 3}, false, "Mon, 15 Jan 2024 09:05:03 +0000"},
        {{2024, 1, 15, 9, 5, 3, makeZone(false, "Asia/Tokyo")},
         true,
         "Mon, 15 Jan 2024 09:05:03 +0900"},
        {{2024, 12, 1, 23, 0, 0, makeZone(false, "America/Test")},
         true,
         "Sun, 1 Dec 2024 23:00:00 -0330"},
    };
    QmsyTest::FixedTimezoneStore store;
    for (const auto& c : cases) {
        if (c.withStore) {
            // Only the named-zone cases need an offset, so only they install the store.
            iCal::setTimezoneStore(&store);
        }
        std::ostringstream os;
        c.value.writeHumanReadable(os);
        // Cleared straight after writing, so the store isn't left registered for the next case or
        // after the local store is destroyed.
        iCal::setTimezoneStore(nullptr);
        EXPECT_EQ(c.expected, os.str());
    }
}

}  // namespace
