/*
 * Checks the schedule record entity and its collection. It covers the text form written by
 * operator<<, which converts some Japanese fields to MS932 and prints sets and maps in key order,
 * and value copying. It also covers the derived predicates for repeat kind, all-day spans, weekly
 * and yearly intervals, the last live occurrence and the repeat description. Small helpers build
 * records, and table-driven cases feed each predicate its edge inputs, so a changed parse rule
 * fails on a row labelled with its inputs.
 */
#include "client/tamber/entity/HvTSchUser.h"

#include <gtest/gtest.h>

#include <sstream>

#include "client/tamber/entity/HvTSchedules.h"
#include "client/tamber/entity/HvTVisitItem.h"
#include "runtime/Ms932.h"

namespace {

using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTVisitItem;

// Renders a value through its operator<<, so tests compare the exact text form.
template <typename T>
std::string textOf(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Builds a record with only repeat, interval and weekday mask set; every other field keeps its
// default.
HvTSchUser repeating(const std::string& repeat, const std::string& interval,
                     const std::string& mask) {
    HvTSchUser schedule;
    schedule.setRepeat(repeat);
    schedule.setInterval(interval);
    schedule.setEveryWeekDay(mask);
    return schedule;
}

// A default record prints every field empty except publicLevel (open), deleteDatesFlg (0) and
// freqCount (-1), with sets and the visit map as {}; any field added to the text form changes this
// expected string.
TEST(HvTSchUserTest, NewRecordTextForm) {
    EXPECT_EQ(
        "{id=, startDate=, endDate=, startTime=, endTime=, event=, detail=, place=, other=, "
        "pids={}, memo=, outFlg=, reserve=, rankFlg=, flag=, o365_teams_flg=, level=, "
        "publicLevel=open, permitUser={}, iconNo=, approvReq=, aprvMailNotice=, otherTo={}, "
        "interval=, tagColor=, alarm=, alarmTime=, dates={}, accessMod=, accessDel=, repeat=, "
        "everyWeekDay=, everyWeek=, schColor=, visitContact=, visitLocation=, "
        "visitLocationDtl=, visitNote=, creTime=, updTime=, deleteDatesFlg=0, freqCount=-1, "
        "entry=, visit={}, repeatDates={}, deleteDates={}}",
        textOf(HvTSchUser()));
}

TEST(HvTSchUserTest, TextFormConvertsTheJapaneseFieldsAndWritesSetsInByteOrder) {
    HvTSchUser s;
    s.setId("77");
    s.setDetail("会議");
    s.setVisitContact("連絡");
    s.setVisitNote("備考");
    s.setDeleteDatesFlg(true);
    s.setFreqCount(-12);
    s.setAllDay(true);
    // pids must print as {10,2}: set order compares bytes, so "10" sorts before "2".
    s.pids = {"2", "10"};
    // serverDeleteDates and the all-day flag are set only to prove that both stay out of the text
    // form.
    s.serverDeleteDates = {"20240101"};
    HvTVisitItem first;
    first.setOfficeName("本社");
    first.setName("山田");
    // Keys are inserted out of order to show that the visit map prints by key, "1" before "2",
    // each item in its own braces.
    s.visit["2"] = HvTVisitItem();
    s.visit["1"] = first;
    const std::string text = textOf(s);
    EXPECT_NE(std::string::npos, text.find("{id=77, "));
    EXPECT_NE(std::string::npos, text.find(", detail=" + Qmsy::toMs932("会議") + ", "));
    // The visit contact is written as the groupware sent it; the note is converted.
    EXPECT_NE(std::string::npos, text.find(", visitContact=連絡, "));
    EXPECT_NE(std::string::npos, text.find(", visitNote=" + Qmsy::toMs932("備考") + ", "));
    EXPECT_NE(std::string::npos, text.find(", pids={10,2}, "));
    EXPECT_NE(std::string::npos, text.find(", deleteDatesFlg=1, freqCount=-12, "));
    EXPECT_NE(std::string::npos, text.find(", visit={1:{officeName=" + Qmsy::toMs932("本社") +
                                           ", name=" + Qmsy::toMs932("山田") +
                                           ", members=},2:{officeName=, name=, members=}}, "));
    EXPECT_EQ(std::string::npos, text.find("20240101")) << "serverDeleteDates is not shown";
    EXPECT_EQ(std::string::npos, text.find("allDay"));
}

TEST(HvTSchUserTest, SetText) {
    EXPECT_EQ("{}", Qmsy::Entity::setToText({}));
    // setToText drops the duplicate "2" and sorts, giving {10,2}; an empty set gives {}.
    EXPECT_EQ("{10,2}", Qmsy::Entity::setToText({"2", "10", "2"}));
}

// Changing the copy's string and set must leave the original as it was, so a copy owns its own
// containers.
TEST(HvTSchUserTest, CopiesShareNothing) {
    HvTSchUser original;
    original.setDetail("a");
    original.deleteDates = {"20240101"};
    HvTSchUser copy = original;
    copy.setDetail("b");
    copy.deleteDates.insert("20240102");
    EXPECT_EQ("a", original.getDetail());
    EXPECT_EQ(1u, original.deleteDates.size());
}

// Empty repeat is no repeat, "r" is a random repeat, and "w" and "d" are periodic; no row is both
// random and periodic.
TEST(HvTSchUserTest, RepeatKinds) {
    const struct {
        const char* repeat;
        bool isRepeat, random, periodic;
    } cases[] = {
        {"", false, false, false},
        {"r", true, true, false},
        {"w", true, false, true},
        {"d", true, false, true},
    };
    for (const auto& c : cases) {
        HvTSchUser s;
        s.setRepeat(c.repeat);
        EXPECT_EQ(c.isRepeat, s.isRepeat()) << c.repeat;
        EXPECT_EQ(c.random, s.isRandomRepeat()) << c.repeat;
        EXPECT_EQ(c.periodic, s.isPeriodicRepeat()) << c.repeat;
    }
    // hasId is false for the default empty id and true once an id is set.
    HvTSchUser s;
    EXPECT_FALSE(s.hasId());
    s.setId("1");
    EXPECT_TRUE(s.hasId());
}

// A record is all-day when the flag is set or both times are empty; one time alone, start or end,
// makes it timed, and the flag overrides a set start time.
TEST(HvTSchUserTest, AllDayByFlagOrWithoutTimes) {
    HvTSchUser s;
    EXPECT_TRUE(s.isAllDay());
    s.setStartTime("10:00");
    EXPECT_FALSE(s.isAllDay());
    s.setAllDay(true);
    EXPECT_TRUE(s.isAllDay());
    HvTSchUser endOnly;
    endOnly.setEndTime("11:00");
    EXPECT_FALSE(endOnly.isAllDay());
}

// The rows pass only for repeat "w" with an interval reading as an integer above one and a mask of
// exactly seven characters with more than one day marked. Leading blanks and a plus sign are
// accepted; trailing characters, empty, 1, 0 and negatives fail. "0100000" marks one day, and "11"
// and eight-character masks have the wrong length.
TEST(HvTSchUserTest, WeeklyIntervalOnSeveralDays) {
    const struct {
        const char* repeat;
        const char* interval;
        const char* mask;
        bool expected;
    } cases[] = {
        {"w", "2", "0101000", true},   {"w", " +3", "1111111", true}, {"w", "2x", "0101000", false},
        {"w", "", "0101000", false},   {"w", "1", "0101000", false},  {"w", "-2", "0101000", false},
        {"w", "0", "0101000", false},  {"w", "2", "11", false},       {"w", "2", "0100000", false},
        {"w", "2", "01010000", false}, {"m", "2", "0101000", false},  {"w", "2 ", "0101000", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, repeating(c.repeat, c.interval, c.mask).isWeeklyIntervalMultiDay())
            << c.repeat << " [" << c.interval << "] " << c.mask;
    }
}

// Only "y" with an integer interval above one passes; "1", "0", negatives, text, empty and "2y"
// fail, as does "m" with a good interval.
TEST(HvTSchUserTest, YearlyIntervalAboveOne) {
    const struct {
        const char* repeat;
        const char* interval;
        bool expected;
    } cases[] = {
        {"y", "2", true},  {"y", " 10", true}, {"y", "1", false},
        {"y", "0", false}, {"y", "-3", false}, {"y", "x", false},
        {"y", "", false},  {"y", "2y", false}, {"m", "2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, repeating(c.repeat, c.interval, "").isYearlyInterval())
            << c.repeat << " [" << c.interval << "]";
    }
}

// The last repeat date is the greatest repeatDates entry not in deleteDates; it is empty when all
// are deleted, when repeat is cleared, or when there are no repeat dates.
TEST(HvTSchUserTest, LastRepeatDateSkipsDeletedOccurrences) {
    HvTSchUser s = repeating("w", "1", "0100000");
    s.repeatDates = {"20240101", "20240108", "20240115"};
    s.deleteDates = {"20240115"};
    EXPECT_EQ("20240108", s.getLastRepeatDate());
    s.deleteDates = s.repeatDates;
    EXPECT_EQ("", s.getLastRepeatDate());
    s.deleteDates.clear();
    EXPECT_EQ("20240115", s.getLastRepeatDate());
    s.setRepeat("");
    EXPECT_EQ("", s.getLastRepeatDate());
    HvTSchUser none = repeating("w", "1", "");
    EXPECT_EQ("", none.getLastRepeatDate());
}

TEST(HvTSchUserTest, SameSpan) {
    // Every record shares the same end date, so only the flag, the times and the start date vary
    // between rows.
    auto record = [](bool allDay, const char* start, const char* end, const char* startDate) {
        HvTSchUser s;
        s.setAllDay(allDay);
        s.setStartTime(start);
        s.setEndTime(end);
        s.setStartDate(startDate);
        s.setEndDate("20240301");
        return s;
    };
    const struct {
        HvTSchUser a;
        HvTSchUser b;
        bool expected;
        const char* what;
    } cases[] = {
        {record(false, "10:00", "", "20240301"), record(false, "", "10:00", "20240301"), true,
         "start only against end only"},
        {record(true, "", "", "20240301"), record(false, "10:00", "11:00", "20240301"), false,
         "all-day against timed"},
        {record(true, "09:00", "10:00", "20240301"), record(true, "", "", "20240301"), true,
         "both all-day"},
        {record(false, "", "", "20240301"), record(false, "", "", "20240301"), true,
         "both without times"},
        {record(false, "10:00", "11:00", "20240301"), record(false, "10:00", "11:30", "20240301"),
         false, "different end"},
        {record(true, "", "", "20240301"), record(true, "", "", "20240229"), false,
         "different start date"},
    };
    // Each pair is checked both ways, so isSameSpan must stay symmetric. A start-only time matches
    // an end-only one at the same time, two all-day records ignore their times, and a different
    // end time or start date breaks the match.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.a.isSameSpan(c.b)) << c.what;
        EXPECT_EQ(c.expected, c.b.isSameSpan(c.a)) << c.what;
    }
}

// TYPE is NORMAL, RANDOM or REPEAT. START and END append "T" and the time only when a time is set.
// REPEAT, EVERY_WEEK_DAY and INTERVAL appear only for the periodic record, and DELDATE is the
// count of deleteDates, here 2.
TEST(HvTSchUserTest, DescribeRepeat) {
    HvTSchUser single;
    single.setStartDate("20240301");
    single.setEndDate("20240301");
    EXPECT_EQ("TYPE[NORMAL] START[20240301] END[20240301]", single.describeRepeat());

    HvTSchUser random = single;
    random.setRepeat("r");
    random.setStartTime("0900");
    EXPECT_EQ("TYPE[RANDOM] START[20240301T0900] END[20240301]", random.describeRepeat());

    HvTSchUser weekly = repeating("w", "1", "0100000");
    weekly.setStartDate("20240304");
    weekly.setEndDate("20240304");
    weekly.setEndTime("1000");
    weekly.deleteDates = {"20240311", "20240318"};
    EXPECT_EQ(
        "TYPE[REPEAT] START[20240304] END[20240304T1000] REPEAT[w] EVERY_WEEK_DAY[0100000] "
        "INTERVAL[1] DELDATE[2]",
        weekly.describeRepeat());
}

// numberOfSchedules is the size of the schedules map (2 here), and the records themselves are not
// printed; repeatedScheduleIds prints sorted as {12,5}.
TEST(HvTSchedulesTest, TextFormAndClear) {
    HvTSchedules schedules;
    EXPECT_EQ(
        "{accessAdd=, startDateMin=, endDateMax=, repeatedScheduleIds={}, numberOfSchedules=0}",
        textOf(schedules));
    schedules.setAccessAdd("1");
    schedules.setStartDateMin("20240101");
    schedules.setEndDateMax("20240331");
    schedules.schedules["5"].setDetail("会議");
    schedules.schedules["12"] = HvTSchUser();
    schedules.repeatedScheduleIds = {"5", "12"};
    EXPECT_EQ(
        "{accessAdd=1, startDateMin=20240101, endDateMax=20240331, repeatedScheduleIds={12,5}, "
        "numberOfSchedules=2}",
        textOf(schedules));
    const HvTSchedules copy = schedules;
    // clear empties every field, while the copy taken before it keeps both records and their
    // details.
    schedules.clear();
    EXPECT_EQ(
        "{accessAdd=, startDateMin=, endDateMax=, repeatedScheduleIds={}, numberOfSchedules=0}",
        textOf(schedules));
    EXPECT_EQ(2u, copy.schedules.size());
    EXPECT_EQ("会議", copy.schedules.at("5").getDetail());
}

}  // namespace
