// Recurrence rules as data: reading and writing the RRULE text, equality, shape tests.
#include "ical/CICalendarRecurrence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ical/RecurrenceTestSupport.h"

namespace {

using iCal::CICalendarRecurrence;
using QmsyTest::rule;

TEST(CICalendarRecurrenceTest, ANewRuleIsYearlyWithoutEnd) {
    // A default rule is valid: yearly, interval 1, weeks starting on Monday, no BY parts, and
    // written as just FREQ=YEARLY.
    const CICalendarRecurrence r;
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(CICalendarRecurrence::YEARLY, r.frequency);
    EXPECT_EQ(1, r.interval);
    EXPECT_EQ(CICalendarRecurrence::MONDAY, r.weekStart);
    EXPECT_TRUE(r.hasNoByParts());
    EXPECT_EQ("FREQ=YEARLY", r.getText());
}

TEST(CICalendarRecurrenceTest, ReadsAndWritesBack) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Names and values are read without regard to case and written in upper case. When COUNT and
    // UNTIL both appear, the first one read is kept. COUNT of zero or less becomes 1, and
    // INTERVAL=0 falls back to the default, which is not written. A repeated INTERVAL keeps the
    // last value, but a repeated BYDAY or BYMONTHDAY keeps the first. Output follows a fixed order
    // of parts, and a quoted part is read without its quotes.
    const Case cases[] = {
        {"FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR", "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR"},
        {"FREQ=Weekly;wkst=su", "FREQ=WEEKLY;WKST=SU"},
        {"freq=weekly;byday=mo", "FREQ=WEEKLY;BYDAY=MO"},
        {"FREQ=DAILY;COUNT=5;UNTIL=20240101", "FREQ=DAILY;COUNT=5"},
        {"FREQ=DAILY;UNTIL=20240101T090000Z;COUNT=5", "FREQ=DAILY;UNTIL=20240101T090000Z"},
        {"FREQ=DAILY;UNTIL=20240101", "FREQ=DAILY;UNTIL=20240101"},
        {"FREQ=DAILY;COUNT=0", "FREQ=DAILY;COUNT=1"},
        {"FREQ=DAILY;COUNT=-3", "FREQ=DAILY;COUNT=1"},
        {"FREQ=DAILY;INTERVAL=0", "FREQ=DAILY"},
        {"FREQ=DAILY;INTERVAL=3;INTERVAL=4", "FREQ=DAILY;INTERVAL=4"},
        {"FREQ=WEEKLY;BYDAY=MO;BYDAY=TU", "FREQ=WEEKLY;BYDAY=MO"},
        {"FREQ=WEEKLY;X-NAME=1;BYDAY=MO", "FREQ=WEEKLY"},
        {"FREQ=WEEKLY;;BYDAY=MO", "FREQ=WEEKLY"},
        {"FREQ=WEEKLY;WKST=XX;BYDAY=MO", "FREQ=WEEKLY"},
        {"FREQ=MONTHLY;BYDAY=1MO,XX,2TU", "FREQ=MONTHLY;BYDAY=1MO"},
        {"FREQ=MONTHLY;BYDAY=+2tu,-1su", "FREQ=MONTHLY;BYDAY=2TU,-1SU"},
        {"FREQ=YEARLY;BYMONTH=1,,3", "FREQ=YEARLY;BYMONTH=1,0,3"},
        {"FREQ=YEARLY;BYMONTH=2,99999999999,3", "FREQ=YEARLY;BYMONTH=2"},
        {"FREQ=YEARLY;BYMONTHDAY=1,2;BYMONTHDAY=3", "FREQ=YEARLY;BYMONTHDAY=1,2"},
        {"FREQ=YEARLY;WKST=SU;BYSETPOS=-1;BYMONTH=3;BYWEEKNO=2;BYYEARDAY=-100;BYMONTHDAY=-1;"
         "BYDAY=+2SU;BYHOUR=9;BYMINUTE=30;BYSECOND=15;INTERVAL=3;UNTIL=20241231T235959Z",
         "FREQ=YEARLY;UNTIL=20241231T235959Z;INTERVAL=3;BYSECOND=15;BYMINUTE=30;BYHOUR=9;"
         "BYDAY=2SU;BYMONTHDAY=-1;BYYEARDAY=-100;BYWEEKNO=2;BYMONTH=3;BYSETPOS=-1;WKST=SU"},
        {"FREQ=DAILY;\"COUNT=2\"", "FREQ=DAILY;COUNT=2"},
    };
    // Each case is also read back from its own output, which must give the same text again.
    for (const Case& c : cases) {
        const CICalendarRecurrence r = rule(c.text);
        EXPECT_TRUE(r.isValid()) << c.text;
        EXPECT_EQ(c.written, r.getText()) << c.text;
        EXPECT_EQ(c.written, rule(r.getText()).getText()) << c.text;
    }
}

TEST(CICalendarRecurrenceTest, KeepsTheFieldsRead) {
    const CICalendarRecurrence r = rule("FREQ=MONTHLY;COUNT=4;BYDAY=1MO,-2FR,SA;BYSETPOS=2,-1");
    EXPECT_EQ(CICalendarRecurrence::MONTHLY, r.frequency);
    EXPECT_TRUE(r.hasCount);
    EXPECT_FALSE(r.hasUntil);
    EXPECT_EQ(4, r.count);
    // Each BYDAY entry pairs an ordinal, 0 when none is given, with a weekday number: Monday 1,
    // Friday 5, Saturday 6.
    const std::vector<CICalendarRecurrence::WeekdayNum> days = {{1, 1}, {-2, 5}, {0, 6}};
    EXPECT_EQ(days, r.byDay);
    EXPECT_EQ((std::vector<int32_t>{2, -1}), r.bySetPos);

    const CICalendarRecurrence timed = rule("FREQ=DAILY;UNTIL=20240102T030405Z");
    EXPECT_TRUE(timed.hasUntil);
    // A value with a time and a trailing Z reads as a timed UTC moment; 030405 gives 5 seconds.
    EXPECT_FALSE(timed.until.dateOnly);
    EXPECT_TRUE(timed.until.timezone.utc);
    EXPECT_EQ(5, timed.until.seconds);

    // A value too short for a date keeps UNTIL set with the value it had.
    const CICalendarRecurrence shortUntil = rule("FREQ=DAILY;UNTIL=2024010");
    EXPECT_TRUE(shortUntil.hasUntil);
    // The default UNTIL value is written here, midnight on 1 January 1970.
    EXPECT_EQ("FREQ=DAILY;UNTIL=19700101T000000", shortUntil.getText());
}

TEST(CICalendarRecurrenceTest, TextWithoutAFrequencyIsInvalidAndWrittenBackAsGiven) {
    // A text is invalid when it has a prefix, an unknown frequency, FREQ not first, spaces around
    // the equals sign, or commas between parts. Such a text is kept and written back word for
    // word, and it is never a basic pattern.
    for (const char* text : {"", "RRULE:FREQ=DAILY", "FREQ=FORTNIGHTLY;COUNT=2",
                             "COUNT=2;FREQ=DAILY", "FREQ = DAILY", "FREQ=DAILY,COUNT=2"}) {
        const CICalendarRecurrence r = rule(text);
        EXPECT_FALSE(r.isValid()) << text;
        EXPECT_EQ(text, r.getText()) << text;
        EXPECT_FALSE(r.isBasicPattern()) << text;
    }
    CICalendarRecurrence r = rule("FREQ=NEVER");
    // Reading a valid text into an invalid rule replaces it completely.
    r.parse("FREQ=DAILY");
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ("FREQ=DAILY", r.getText());
}

TEST(CICalendarRecurrenceTest, Equality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // BYDAY order does not matter, but repeats and ordinals do; INTERVAL=1 equals no INTERVAL.
    // UNTIL compares by day when one side is date-only, so the date 1 January equals noon that
    // day. WKST counts even when the frequency would not use it. Invalid rules are equal only when
    // their texts are the same.
    const Case cases[] = {
        {"FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=WEEKLY;BYDAY=WE,MO", true},
        {"FREQ=WEEKLY;BYDAY=MO", "FREQ=WEEKLY;BYDAY=MO,MO", false},
        {"FREQ=WEEKLY;BYDAY=1MO", "FREQ=WEEKLY;BYDAY=MO", false},
        {"FREQ=DAILY", "FREQ=DAILY;INTERVAL=1", true},
        {"FREQ=DAILY", "FREQ=WEEKLY", false},
        {"FREQ=DAILY;COUNT=3", "FREQ=DAILY;COUNT=4", false},
        {"FREQ=DAILY;UNTIL=20240101", "FREQ=DAILY;UNTIL=20240101T120000", true},
        {"FREQ=DAILY;UNTIL=20240101", "FREQ=DAILY;UNTIL=20240102", false},
        {"FREQ=DAILY;UNTIL=20240101", "FREQ=DAILY", false},
        {"FREQ=YEARLY;BYMONTH=1,2;WKST=SU", "FREQ=YEARLY;BYMONTH=2,1;WKST=SU", true},
        {"FREQ=YEARLY;WKST=SU", "FREQ=YEARLY", false},
        {"FREQ=YEARLY;BYSETPOS=1", "FREQ=YEARLY;BYSETPOS=-1", false},
        {"FREQ=NEVER", "FREQ=NEVER", true},
        {"FREQ=NEVER", "FREQ=NEVER;COUNT=1", false},
        {"FREQ=NEVER", "FREQ=YEARLY", false},
    };
    // Both directions are checked, so equality must be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, rule(c.a).equals(rule(c.b))) << c.a << " / " << c.b;
        EXPECT_EQ(c.equal, rule(c.b).equals(rule(c.a))) << c.b << " / " << c.a;
    }
}

TEST(CICalendarRecurrenceTest, BasicPatternsAndByParts) {
    struct Case {
        const char* text;
        bool basic;
        bool noByParts;
    };
    // In these cases, BYDAY ordinals -2 to 4 are basic, while -3, 5 or two different ordinals are
    // not. BYMONTHDAY 31 and -7 are basic and -8 is not. BYSETPOS=-1 is basic only beside BYDAY.
    // BYHOUR, BYYEARDAY and BYWEEKNO are never basic here.
    const Case cases[] = {
        {"FREQ=MONTHLY;BYDAY=-2SU", true, false},
        {"FREQ=MONTHLY;BYDAY=-3SU", false, false},
        {"FREQ=MONTHLY;BYDAY=4SU,4MO", true, false},
        {"FREQ=MONTHLY;BYDAY=5SU", false, false},
        {"FREQ=MONTHLY;BYDAY=1MO,2TU", false, false},
        {"FREQ=MONTHLY;BYMONTHDAY=-8", false, false},
        {"FREQ=MONTHLY;BYMONTHDAY=31,-7", true, false},
        {"FREQ=MONTHLY;BYSETPOS=2", false, false},
        {"FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1", true, false},
        {"FREQ=MONTHLY;BYSETPOS=1,-1", false, false},
        {"FREQ=YEARLY;INTERVAL=4;COUNT=3;BYMONTH=11", true, false},
        {"FREQ=DAILY;BYHOUR=9", false, false},
        {"FREQ=YEARLY;BYYEARDAY=1", false, false},
        {"FREQ=YEARLY;BYWEEKNO=1", false, false},
        {"FREQ=HOURLY;UNTIL=20240101T000000Z", true, true},
    };
    for (const Case& c : cases) {
        const CICalendarRecurrence r = rule(c.text);
        EXPECT_EQ(c.basic, r.isBasicPattern()) << c.text;
        EXPECT_EQ(c.noByParts, r.hasNoByParts()) << c.text;
    }
}

TEST(CICalendarRecurrenceTest, ResetKeepsUntilAndCopiesKeepTheCache) {
    CICalendarRecurrence r = rule("FREQ=DAILY;UNTIL=20240105;BYHOUR=9");
    // reset brings the rule back to the yearly default and clears hasUntil, but the until value
    // itself keeps its year.
    r.reset();
    EXPECT_EQ("FREQ=YEARLY", r.getText());
    EXPECT_FALSE(r.hasUntil);
    EXPECT_EQ(2024, r.until.year);

    r.parse("FREQ=DAILY;COUNT=3");
    iCal::CICalendarDateTime start(2024, 1, 1, 9, 0, 0);
    iCal::CICalendarPeriod range;
    range.start = start;
    range.end = iCal::CICalendarDateTime(2024, 2, 1, 0, 0, 0);
    std::vector<iCal::CICalendarDateTime> instances;
    // Expanding fills the cache with all three instances and marks it complete, and the copy
    // carries it.
    r.expand(start, range, instances);
    const CICalendarRecurrence copy(r);
    EXPECT_TRUE(copy.isCacheValid());
    EXPECT_TRUE(copy.isCacheComplete());
    EXPECT_EQ(3u, copy.getCachedInstances().size());
    // Reading a text again, even the same one, invalidates the cache.
    r.parse("FREQ=DAILY;COUNT=3");
    EXPECT_FALSE(r.isCacheValid());
}

}  // namespace
