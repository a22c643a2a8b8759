/*
 * Checks how a schedule's repeat rule expands into its set of occurrence dates, as eight-digit
 * YYYYMMDD texts. Rules are built from a small Rule struct and expanded by the response's
 * expandRepeatDates, optionally limited by setRepeatWindow. They are compared as the sorted dates
 * joined by blanks. A bad interval, a malformed or impossible date, or a start after the end gives
 * no dates. The free detail function called with empty bounds has no window at all.
 */
#include "client/tamber/detail/RepeatDates.h"

#include <gtest/gtest.h>

#include "client/tamber/api/HvTAPISchUserInfoResponse.h"
#include "tests/tamber/ScheduleTestSupport.h"

namespace {

using Qmsy::API::HvTAPISchUserInfoResponse;
using Qmsy::Entity::HvTSchUser;
using QmsyTest::joined;

struct Rule {
    const char* repeat;
    const char* interval;
    const char* start;
    const char* end;
    // mask and week default to empty, so daily, yearly and plain monthly rules leave them out.
    const char* mask = "";
    const char* week = "";
};

HvTSchUser scheduleOf(const Rule& rule) {
    HvTSchUser schedule;
    schedule.setRepeat(rule.repeat);
    schedule.setInterval(rule.interval);
    schedule.setStartDate(rule.start);
    schedule.setEndDate(rule.end);
    schedule.setEveryWeekDay(rule.mask);
    schedule.setEveryWeek(rule.week);
    return schedule;
}

// 2024 is a leap year whose 1 January is a Monday.
TEST(RepeatDatesTest, RulesOfEveryKind) {
    // The mask's first character is Monday. Weekly blocks are seven days counted from the start
    // date, not calendar weeks: from a Wednesday start with Monday and Wednesday marked and
    // interval 2, the first block gives that Wednesday and the following Monday, and the next
    // block is skipped. A monthly mask with week picks the week-th marked weekday, where 9 is the
    // last; a fifth the month lacks, 6, 0 or empty give nothing.
    const struct {
        Rule rule;
        const char* dates;
    } cases[] = {
        {{"d", "2", "20240101", "20240105"}, "20240101 20240103 20240105"},
        {{"d", " 2", "20240101", "20240105"}, "20240101 20240103 20240105"},
        {{"w", "2", "20240101", "20240121", "1010100"},
         "20240101 20240103 20240105 20240115 20240117 20240119"},
        {{"w", "2", "20240101", "20240114", "1010100"}, "20240101 20240103 20240105"},
        {{"w", "2", "20240103", "20240131", "1010000"},
         "20240103 20240108 20240117 20240122 20240131"},
        {{"w", "1", "20240101", "20240110", "101010"}, ""},
        {{"w", "1", "20240101", "20240110", "0000000"}, ""},
        {{"m", "1", "20240101", "20240331", "0010000", "2"}, "20240110 20240214 20240313"},
        {{"m", "1", "20240111", "20240331", "0010000", "2"}, "20240214 20240313"},
        {{"m", "1", "20240131", "20240331", "0010000", "2"}, "20240214 20240313"},
        {{"m", "1", "20240101", "20240331", "0000100", "9"}, "20240126 20240223 20240329"},
        {{"m", "1", "20240101", "20240331", "0000100", "0"}, ""},
        {{"m", "1", "20240101", "20240331", "0000100", ""}, ""},
        {{"m", "1", "20240110", "20240410"}, "20240110 20240210 20240310 20240410"},
        {{"y", "1", "20240115", "20260115"}, "20240115 20250115 20260115"},
        {{"r", "1", "20240101", "20240105"}, ""},
        {{"", "1", "20240101", "20240105"}, ""},
        // A month or year without the day contributes nothing.
        {{"m", "1", "20240131", "20240731"}, "20240131 20240331 20240531 20240731"},
        {{"m", "1", "20240130", "20240331"}, "20240130 20240330"},
        {{"m", "2", "20231231", "20240831"}, "20231231 20240831"},
        {{"y", "1", "20240229", "20290301"}, "20240229 20280229"},
        {{"m", "1", "20240101", "20240430", "1000000", "5"}, "20240129 20240429"},
        {{"m", "1", "20240101", "20240430", "1000000", "6"}, ""},
        // A mask without a day marked stands for Monday.
        {{"m", "1", "20240101", "20240229", "0000000", "1"}, "20240101 20240205"},
    };
    for (const auto& c : cases) {
        const HvTSchUser schedule = scheduleOf(c.rule);
        EXPECT_EQ(c.dates, joined(HvTAPISchUserInfoResponse().expandRepeatDates(schedule)))
            << c.rule.repeat << " " << c.rule.interval << " " << c.rule.start << "-" << c.rule.end
            << " " << c.rule.mask << " " << c.rule.week;
    }
}

// Each rule yields nothing: an interval of zero, below zero, with trailing text or empty; a date
// not of eight digits; an impossible start day; and a start after the end for each periodic kind.
TEST(RepeatDatesTest, RulesWithoutDates) {
    const Rule rules[] = {
        {"d", "0", "20240101", "20240105"},   {"d", "-1", "20240101", "20240105"},
        {"d", "2x", "20240101", "20240105"},  {"d", "", "20240101", "20240105"},
        {"d", "1", "2024-01-01", "20240105"}, {"d", "1", "20240101", "2024015"},
        {"d", "1", "20240231", "20240305"},   {"w", "1", "20240106", "20240105", "1111111"},
        {"m", "1", "20240106", "20240105"},   {"y", "1", "20240106", "20240105"},
    };
    for (const Rule& rule : rules) {
        EXPECT_TRUE(HvTAPISchUserInfoResponse().expandRepeatDates(scheduleOf(rule)).empty())
            << rule.repeat << " " << rule.interval << " " << rule.start << "-" << rule.end;
    }
}

// A series running for decades costs what its dates inside the window cost.
TEST(RepeatDatesTest, WindowBoundsTheDates) {
    // The window keeps only dates from its first to its last day inclusive, while the series keeps
    // counting from its own start. The rule on the 31st gives nothing because the window's month
    // has 30 days.
    const struct {
        Rule rule;
        const char* dates;
    } cases[] = {
        {{"d", "3", "20000101", "20991231"}, "20240403 20240406 20240409"},
        {{"w", "3", "20000103", "20991231", "1000000"}, "20240408"},
        {{"m", "1", "20000131", "20991231"}, ""},
        {{"m", "3", "20000110", "20991231"}, "20240410"},
        {{"y", "4", "20000408", "20991231"}, "20240408"},
        {{"m", "1", "20240405", "20991231", "0010000", "2"}, "20240410"},
    };
    for (const auto& c : cases) {
        HvTAPISchUserInfoResponse response;
        response.setRepeatWindow("20240401", "20240410");
        EXPECT_EQ(c.dates, joined(response.expandRepeatDates(scheduleOf(c.rule))))
            << c.rule.repeat << " " << c.rule.interval << " " << c.rule.start;
    }
    // Without bounds every day from 2000 to 2099 is returned: 100 years of 365 days plus 25 leap
    // days is 36525.
    EXPECT_EQ(36525u, Qmsy::API::detail::expandRepeatDates(
                          scheduleOf({"d", "1", "20000101", "20991231"}), "", "")
                          .size());
}

// A date text is exactly eight digits naming a real day with a year from 1000. 20230229 fails
// because 2023 is not a leap year; month 13, day 00, seven digits, separators, a letter and the
// empty text fail too.
TEST(RepeatDatesTest, DateTexts) {
    for (const char* text : {"20240229", "10000101", "99991231"}) {
        EXPECT_TRUE(Qmsy::API::detail::isDateText(text)) << text;
    }
    for (const char* text :
         {"20230229", "20241301", "20240100", "09991231", "2024011", "2024-1-1", "2024010a", ""}) {
        EXPECT_FALSE(Qmsy::API::detail::isDateText(text)) << text;
    }
}

}  // namespace
