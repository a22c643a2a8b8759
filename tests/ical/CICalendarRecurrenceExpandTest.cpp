// Expanding recurrence rules into instances: the candidates of each period, ISO 8601 week
// numbers, out-of-range values and ordinals, the end of a rule, the instance cache,
// truncation, the instance limit and the budget shared by one operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.h"
#include "ical/ExpansionBudget.h"
#include "tests/ical/RecurrenceTestSupport.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace {

using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarRecurrence;
using QmsyTest::at;
using QmsyTest::range;
using QmsyTest::texts;

std::string expand(CICalendarRecurrence& rule, const std::string& start, const std::string& from,
                   const std::string& to) {
    std::vector<CICalendarDateTime> instances;
    EXPECT_TRUE(rule.expand(at(start), range(from, to), instances));
    return texts(instances);
}

std::string expand(const std::string& text, const std::string& start, const std::string& from,
                   const std::string& to) {
    CICalendarRecurrence rule;
    rule.parse(text);
    return expand(rule, start, from, to);
}

struct Case {
    const char* rule;
    const char* start;
    const char* from;
    const char* to;
    const char* expected;
};

template <std::size_t N>
void expectAll(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, expand(c.rule, c.start, c.from, c.to))
            << c.rule << " from " << c.start;
    }
}

TEST(CICalendarRecurrenceExpandTest, RulesGiveTheirInstancesInTheRange) {
    const Case cases[] = {
        // The start is the first of COUNT instances; the range cuts the answer.
        {"FREQ=DAILY;COUNT=3", "20240110T090000", "20240111T000000", "20240201T000000",
         "20240111T090000 20240112T090000"},
        // A month without the start's day has no instance.
        {"FREQ=MONTHLY", "20240131T090000", "20240101T000000", "20250101T000000",
         "20240131T090000 20240331T090000 20240531T090000 20240731T090000 20240831T090000 "
         "20241031T090000 20241231T090000"},
        {"FREQ=MONTHLY;BYMONTH=1,2,3", "20240131T090000", "20240101T000000", "20250401T000000",
         "20240131T090000 20240331T090000 20250131T090000 20250331T090000"},
        {"FREQ=MONTHLY;INTERVAL=2;BYMONTH=12,2,4", "20071231", "20071201", "20090301",
         "20071231 20081231"},
        {"FREQ=YEARLY", "20080229", "20080101", "20170101", "20080229 20120229 20160229"},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "20080229", "20080101", "20170101",
         "20080229 20120229 20160229"},
        {"FREQ=MONTHLY;BYMONTHDAY=31,-31", "20240101", "20240101", "20240601",
         "20240101 20240131 20240301 20240331 20240501 20240531"},
        // Weeks begin on WKST.
        {"FREQ=WEEKLY;COUNT=5;BYDAY=MO,TH", "20070103T090000", "20070101T000000", "20080101T000000",
         "20070103T090000 20070104T090000 20070108T090000 20070111T090000 20070115T090000"},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=MO,TH", "20070103", "20070101", "20080101",
         "20070103 20070104 20070115 20070118"},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=MO,TH;WKST=TH", "20070103", "20070101", "20080101",
         "20070103 20070111 20070115 20070125"},
        // BYMONTH judges the days a week gives, not the day the week was reached from.
        {"FREQ=WEEKLY;BYMONTH=1;BYDAY=MO,TH", "20070103", "20070122", "20070301",
         "20070122 20070125 20070129"},
        {"FREQ=WEEKLY;BYMONTH=2;BYDAY=TH", "20070131", "20070101", "20070215",
         "20070131 20070201 20070208"},
        // A fifth Friday the month lacks is not moved into the next month.
        {"FREQ=MONTHLY;BYDAY=5FR", "20240105", "20240101", "20250101",
         "20240105 20240329 20240531 20240830 20241129"},
        {"FREQ=MONTHLY;BYDAY=FR", "20240105", "20240201", "20240301",
         "20240202 20240209 20240216 20240223"},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "20240331", "20240101", "20270101",
         "20240331 20250330 20260329"},
        {"FREQ=YEARLY;BYDAY=20MO", "20240513", "20240101", "20270101",
         "20240513 20250519 20260518"},
        {"FREQ=YEARLY;BYDAY=53MO", "20180101", "20180101", "20300101",
         "20180101 20181231 20241230 20291231"},
        {"FREQ=YEARLY;BYYEARDAY=366,-366", "20240101", "20240101", "20270101", "20240101 20241231"},
        // Days of the month in a yearly rule without months are in every month; an
        // ordinal weekday then counts in the year.
        {"FREQ=YEARLY;BYMONTHDAY=15", "20240115", "20240101", "20240501",
         "20240115 20240215 20240315 20240415"},
        {"FREQ=YEARLY;BYMONTHDAY=1,2,3,4,5,6,7;BYDAY=1MO", "20240101", "20240101", "20260101",
         "20240101 20250106"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20240131", "20240101", "20240601",
         "20240131 20240229 20240329 20240430 20240531"},
        {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1,1,1", "20240101", "20240101", "20240301",
         "20240101 20240129 20240205 20240226"},
        {"FREQ=MONTHLY;COUNT=3;BYMONTHDAY=1,1,2", "20240101", "20240101", "20250101",
         "20240101 20240102 20240201"},
        // A date-only UNTIL takes every instance of its day; a date-only start compares
        // with UNTIL and the range by date alone.
        {"FREQ=DAILY;UNTIL=20240103", "20240101T230000", "20240101T000000", "20250101T000000",
         "20240101T230000 20240102T230000 20240103T230000"},
        {"FREQ=DAILY;UNTIL=20240103T000000", "20240101", "20240101T120000", "20250101T000000",
         "20240101 20240102 20240103"},
        // The start counts even when the rule would not give it.
        {"FREQ=WEEKLY;BYDAY=MO;COUNT=3", "20240102", "20240101", "20250101",
         "20240102 20240108 20240115"},
        {"FREQ=DAILY;UNTIL=20240101", "20240105", "20240101", "20250101", "20240105"},
        // Sub-daily rules go straight to the range.
        {"FREQ=HOURLY;INTERVAL=5", "20240101T000000", "20240301T000000", "20240301T120000",
         "20240301T000000 20240301T050000 20240301T100000"},
        {"FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,16", "19970902T090000", "19970903T000000",
         "19970904T000000",
         "19970903T090000 19970903T092000 19970903T094000 19970903T160000 19970903T162000 "
         "19970903T164000"},
        {"FREQ=DAILY", "18000101T080000", "21000101T000000", "21000103T000000",
         "21000101T080000 21000102T080000"},
        // Values that name nothing select nothing.
        {"FREQ=DAILY;BYHOUR=24", "20240101T000000", "20240101T000000", "20250101T000000",
         "20240101T000000"},
        {"FREQ=YEARLY;BYMONTH=13", "20240101", "20240101", "20300101", "20240101"},
        {"FREQ=FORTNIGHTLY", "20240101", "20240101", "20250101", "20240101"},
        {"FREQ=FORTNIGHTLY", "20240101", "20240102", "20250101", ""},
    };
    expectAll(cases);
}

TEST(CICalendarRecurrenceExpandTest, WeekNumbersAreIsoWeeksBeginningOnTheWeekStart) {
    const Case cases[] = {
        // Week 1 is the first week with four days in the year: 1999 begins on a Friday,
        // so its week 20 begins on 17 May.
        {"FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "19970512T090000", "19970101T000000",
         "20010101T000000", "19970512T090000 19980511T090000 19990517T090000 20000515T090000"},
        // Without a day named, every day of the week.
        {"FREQ=YEARLY;BYWEEKNO=20", "19990517", "19990101", "20000101",
         "19990517 19990518 19990519 19990520 19990521 19990522 19990523"},
        // Week 53 only in the years that have one (2004, 2009, 2015, 2020 from Monday).
        {"FREQ=YEARLY;BYWEEKNO=53;BYDAY=MO", "20041227", "20040101", "20220101",
         "20041227 20091228 20151228 20201228"},
        // Days at the ends of a year belong to the neighbouring year's week: 1 January 1994
        // (a Saturday) is in week 52 of 1993, 29 December 2025 in week 1 of 2026.
        {"FREQ=YEARLY;BYWEEKNO=52;BYDAY=SA", "19930102", "19930101", "19950101",
         "19930102 19940101 19941231"},
        {"FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO", "20250106", "20250101", "20270101",
         "20250106 20251229"},
        {"FREQ=YEARLY;BYWEEKNO=-1;BYDAY=SU", "20201227", "20200101", "20220201",
         "20201227 20210103 20220102"},
        // With WKST=SU, 1998's week 1 begins on Sunday 4 January (1 January is a Thursday).
        {"FREQ=YEARLY;BYWEEKNO=1;BYDAY=SU;WKST=SU", "19980104", "19980101", "19990101", "19980104"},
        {"FREQ=YEARLY;BYWEEKNO=1;BYDAY=SU", "19980104", "19980101", "19990101", "19980104"},
        // The other parts limit the week's days.
        {"FREQ=YEARLY;BYWEEKNO=1;BYMONTH=12", "20241230", "20240101", "20260101",
         "20241230 20241231 20251229 20251230 20251231"},
        // A week number outside 1 to 53 and -1 to -53 selects nothing.
        {"FREQ=YEARLY;BYWEEKNO=0,54,-54", "20240101", "20240101", "20300101", "20240101"},
    };
    expectAll(cases);
}

TEST(CICalendarRecurrenceExpandTest, OrdinalsBeyondTheirRangeSelectNothing) {
    const Case cases[] = {
        {"FREQ=MONTHLY;BYDAY=2147483647MO", "20240101", "20240101", "20240601", "20240101"},
        {"FREQ=MONTHLY;BYDAY=-2147483648MO,1TU", "20240101", "20240101", "20240401",
         "20240101 20240102 20240206 20240305"},
        {"FREQ=MONTHLY;BYDAY=6MO,-6MO", "20240101", "20240101", "20250101", "20240101"},
        {"FREQ=YEARLY;BYDAY=2147483647MO", "20240101", "20240101", "20300101", "20240101"},
        {"FREQ=YEARLY;BYDAY=-54MO,54MO", "20240101", "20240101", "20300101", "20240101"},
        // 2024 and 2029 have 53 Mondays.
        {"FREQ=YEARLY;BYDAY=-53MO", "20240101", "20240101", "20300101", "20240101 20290101"},
        {"FREQ=YEARLY;BYMONTHDAY=1;BYDAY=2147483647MO", "20240101", "20240101", "20300101",
         "20240101"},
        {"FREQ=YEARLY;BYWEEKNO=-2147483648", "20240101", "20240101", "20300101", "20240101"},
        {"FREQ=YEARLY;BYWEEKNO=2147483647;BYDAY=MO", "20240101", "20240101", "20300101",
         "20240101"},
        {"FREQ=DAILY;BYWEEKNO=-2147483648", "20240101", "20240101", "20300101", "20240101"},
        {"FREQ=MONTHLY;BYMONTHDAY=-2147483648,2147483647", "20240101", "20240101", "20250101",
         "20240101"},
        {"FREQ=YEARLY;BYYEARDAY=-2147483648", "20240101", "20240101", "20300101", "20240101"},
    };
    expectAll(cases);
}

TEST(CICalendarRecurrenceExpandTest, SecondlyRuleOverADay) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=SECONDLY;BYMINUTE=30;BYSECOND=0,30");
    std::vector<CICalendarDateTime> instances;
    ASSERT_TRUE(
        rule.expand(at("20240101T000000"), range("20240101T000000", "20240102T000000"), instances));
    ASSERT_EQ(49u, instances.size());
    EXPECT_EQ("20240101T000000 20240101T003000 20240101T003030 20240101T013000",
              texts({instances.begin(), instances.begin() + 4}));
    EXPECT_EQ("20240101T233030", instances.back().toText());
}

TEST(CICalendarRecurrenceExpandTest, CacheIsReusedForTheSameStart) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY;INTERVAL=10");
    EXPECT_EQ("20240101 20240111 20240121 20240131 20240210 20240220 20240301",
              expand(rule, "20240101", "20240101", "20240302"));
    EXPECT_TRUE(rule.isCacheValid());
    EXPECT_FALSE(rule.isCacheComplete());

    // A later range end reruns the rule (the changed interval shows it), each
    // instance once; an earlier one is answered from the cache.
    rule.interval = 30;
    EXPECT_EQ("20240101 20240131 20240301 20240331",
              expand(rule, "20240101", "20240101", "20240401"));
    rule.interval = 1;
    EXPECT_EQ("20240131 20240301", expand(rule, "20240101", "20240110", "20240302"));

    // A range before the one cached reruns a rule without COUNT.
    EXPECT_EQ("20231231", expand(rule, "20231201", "20231231", "20240101"));
    EXPECT_EQ("20231201 20231202", expand(rule, "20231201", "20231201", "20231203"));

    // Another start empties the cache.
    EXPECT_EQ("20240105 20240106", expand(rule, "20240105", "20240101", "20240107"));
    EXPECT_EQ("20240105", rule.getCacheStart().toText());
}

TEST(CICalendarRecurrenceExpandTest, CompleteCacheAnswersLaterRanges) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=WEEKLY;COUNT=3");
    EXPECT_EQ("20240101 20240108 20240115", expand(rule, "20240101", "20240101", "20240301"));
    EXPECT_TRUE(rule.isCacheComplete());
    rule.interval = 2;
    EXPECT_EQ("20240108 20240115", expand(rule, "20240101", "20240102", "20300101"));
    rule.clearCache();
    EXPECT_EQ("20240115 20240129", expand(rule, "20240101", "20240102", "20300101"));
}

TEST(CICalendarRecurrenceExpandTest, TruncatingEndsTheRuleBeforeAMoment) {
    struct TruncateCase {
        const char* rule;
        const char* moment;
        const char* written;
        const char* instances;
    };
    const TruncateCase cases[] = {
        {"FREQ=DAILY", "20240115T000000", "FREQ=DAILY;UNTIL=20240114T090000",
         "20240110T090000 20240111T090000 20240112T090000"},
        {"FREQ=DAILY;COUNT=10", "20240112T090000", "FREQ=DAILY;COUNT=2",
         "20240110T090000 20240111T090000"},
        {"FREQ=DAILY;UNTIL=20240120T090000", "20240111T120000", "FREQ=DAILY;UNTIL=20240111T090000",
         "20240110T090000 20240111T090000"},
        // Before the start: a rule without an end keeps it; a COUNT rule keeps the start.
        {"FREQ=DAILY", "20240101T000000", "FREQ=DAILY",
         "20240110T090000 20240111T090000 20240112T090000"},
        {"FREQ=DAILY;COUNT=10", "20240101T000000", "FREQ=DAILY;COUNT=0", "20240110T090000"},
        {"FREQ=NEVER", "20240112T000000", "FREQ=NEVER", "20240110T090000"},
    };
    for (const TruncateCase& c : cases) {
        CICalendarRecurrence rule;
        rule.parse(c.rule);
        rule.truncateBefore(at("20240110T090000"), at(c.moment));
        EXPECT_FALSE(rule.isCacheValid()) << c.rule;
        EXPECT_EQ(c.written, rule.getText()) << c.rule;
        EXPECT_EQ(c.instances,
                  expand(rule, "20240110T090000", "20240101T000000", "20240113T000000"))
            << c.rule;
    }
}

TEST(CICalendarRecurrenceExpandTest, InstanceLimitCutsTheAnswerAndIsLoggedOnce) {
    QmsyTest::TempDir dir;
    const std::string ini = dir.write("test.ini", "LOG_LEVEL=WARN\nFILE_PATH=recurrence.log\n");
    const auto warnings = [&dir]() {
        const std::string log = QmsyTest::TempDir::read(dir.file("recurrence.log"));
        std::size_t found = 0;
        for (std::size_t at = log.find("more than 100000 instances"); at != std::string::npos;
             at = log.find("more than 100000 instances", at + 1)) {
            ++found;
        }
        return found;
    };
    QmsyTest::ScopedLogger logger;
    logger.configure(ini, "test");

    CICalendarRecurrence rule;
    rule.parse("FREQ=MINUTELY;COUNT=200000");
    std::vector<CICalendarDateTime> instances;
    EXPECT_FALSE(
        rule.expand(at("20240101T000000"), range("20240101T000000", "20250101T000000"), instances));
    ASSERT_EQ(CICalendarRecurrence::MAX_INSTANCES, instances.size());
    EXPECT_EQ("20240310T103900", instances.back().toText());
    instances.clear();
    EXPECT_FALSE(
        rule.expand(at("20240101T000000"), range("20240301T000000", "20240401T000000"), instances));
    EXPECT_EQ("20240310T103900", instances.back().toText());
    // Up to the last instance kept, the answer is whole.
    instances.clear();
    EXPECT_TRUE(
        rule.expand(at("20240101T000000"), range("20240101T000000", "20240102T000000"), instances));
    EXPECT_EQ(1440u, instances.size());
    EXPECT_EQ(1u, warnings());

    // Without COUNT the rule is expanded from the asked range on.
    rule.parse("FREQ=MINUTELY");
    instances.clear();
    EXPECT_TRUE(
        rule.expand(at("20240101T000000"), range("20250101T000000", "20250102T000000"), instances));
    EXPECT_EQ(1440u, instances.size());
    EXPECT_EQ("20250101T000000", instances.front().toText());

    // Truncating a rule with too many instances before the moment ends it just before.
    rule.truncateBefore(at("20240101T000000"), at("20250101T000000"));
    EXPECT_EQ("FREQ=MINUTELY;UNTIL=20241231T235959", rule.getText());

    EXPECT_EQ(2u, warnings());
}

TEST(CICalendarRecurrenceExpandTest, OneBudgetForTheRulesOfAnOperation) {
    // Candidates beyond the steps of the budget (every second of a year): the period is
    // not built, the start stays.
    CICalendarRecurrence bomb;
    bomb.parse(QmsyTest::everySecondOfTheYear());
    std::vector<CICalendarDateTime> instances;
    EXPECT_FALSE(
        bomb.expand(at("20240101T000000"), range("20240101T000000", "20250101T000000"), instances));
    ASSERT_EQ(1u, instances.size());
    EXPECT_EQ("20240101T000000", instances[0].toText());

    // Rules expanded within one operation spend from its budget; the next one starts afresh.
    const auto expandDay = [](CICalendarRecurrence& rule, std::vector<CICalendarDateTime>& out) {
        return rule.expand(at("20240101T000000"), range("20240101T000000", "20240102T000000"), out);
    };
    CICalendarRecurrence first;
    first.parse("FREQ=MINUTELY");
    CICalendarRecurrence second;
    second.parse("FREQ=MINUTELY");
    std::vector<CICalendarDateTime> firstDay;
    std::vector<CICalendarDateTime> secondDay;
    {
        iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(2000, 1000000));
        EXPECT_TRUE(expandDay(first, firstDay));
        EXPECT_FALSE(expandDay(second, secondDay));
        EXPECT_TRUE(scope.budget().isCut());
        EXPECT_EQ(2000u, scope.budget().getKept());
    }
    EXPECT_EQ(1440u, firstDay.size());
    ASSERT_EQ(560u, secondDay.size());
    EXPECT_EQ("20240101T091900", secondDay.back().toText());
    secondDay.clear();
    EXPECT_TRUE(expandDay(second, secondDay));
    EXPECT_EQ(1440u, secondDay.size());
}

}  // namespace
