// Instances: their start and end from the owner, the test for "happening now", the two sort orders.
#include "ical/CICalendarComponentExpanded.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ical/CICalendarVEvent.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/InstanceTestSupport.h"

namespace {

using iCal::CICalendarComponentExpanded;
using QmsyTest::at;
using QmsyTest::eventFrom;

using Instance = std::shared_ptr<CICalendarComponentExpanded>;

std::string span(const CICalendarComponentExpanded& instance) {
    // The text form start/end is used to compare whole spans in one check.
    return instance.getInstanceStart().toText() + "/" + instance.getInstanceEnd().toText();
}

TEST(CICalendarComponentExpandedTest, StartAndEndFollowTheOwner) {
    auto weekly = eventFrom(
        0, {"UID:w", "DTSTART:20240101T090000", "DTEND:20240101T103000", "RRULE:FREQ=WEEKLY"});
    auto moved = eventFrom(0, {"UID:w", "RECURRENCE-ID:20240115T090000", "DTSTART:20240115T110000",
                               "DTEND:20240115T123000"});
    // The moved override shifts its RECURRENCE-ID 09:00 to DTSTART 11:00. That +2h and its 1h30
    // length also apply to an instance start a week later: 20240122T090000 gives 11:00–12:30.
    const struct {
        iCal::CICalendarComponentRecur* owner;
        const char* start;  // empty: no instance start
        const char* expected;
        bool recurring;
    } cases[] = {
        {weekly.get(), "20240108T090000", "20240108T090000/20240108T103000", true},
        {weekly.get(), "", "20240101T090000/20240101T103000", false},
        {moved.get(), "20240115T090000", "20240115T110000/20240115T123000", true},
        {moved.get(), "20240122T090000", "20240122T110000/20240122T123000", true},
        {moved.get(), "", "20240115T110000/20240115T123000", false},
    };
    for (const auto& c : cases) {
        // An empty start selects the one-argument constructor. That instance is non-recurring and
        // spans the owner's own start and end.
        const CICalendarComponentExpanded instance =
            c.start[0] == '\0' ? CICalendarComponentExpanded(c.owner)
                               : CICalendarComponentExpanded(c.owner, at(c.start));
        EXPECT_EQ(c.expected, span(instance)) << c.owner->getMapKey() << " " << c.start;
        EXPECT_EQ(c.recurring, instance.isRecurring()) << c.start;
        EXPECT_EQ(c.owner, instance.getOwner());
    }
}

TEST(CICalendarComponentExpandedTest, IsNowFromStartUpToTheEnd) {
    auto event = eventFrom(0, {"UID:e", "DTSTART:20240110T090000Z", "DTEND:20240110T100000Z"});
    const CICalendarComponentExpanded instance(event.get());
    const struct {
        const char* now;
        bool expected;
    } cases[] = {
        {"20240110T085959Z", false},
        {"20240110T090000Z", true},
        {"20240110T095959Z", true},
        {"20240110T100000Z", false},
    };
    for (const auto& c : cases) {
        // The fixed clock sets "now" while it lives. The cases show isNow holds from the start
        // inclusive up to the end exclusive.
        QmsyTest::FixedClock clock(c.now);
        EXPECT_EQ(c.expected, instance.isNow()) << c.now;
    }
}

TEST(CICalendarComponentExpandedTest, SortOrders) {
    auto allDay = eventFrom(0, {"UID:a", "DTSTART;VALUE=DATE:20240110"});
    auto laterAllDay = eventFrom(0, {"UID:b", "DTSTART;VALUE=DATE:20240120"});
    auto timed = eventFrom(0, {"UID:c", "DTSTART:20240110T150000", "DTEND:20240110T160000",
                               "DTSTAMP:20240101T000000Z"});
    auto longer = eventFrom(0, {"UID:d", "DTSTART:20240110T150000", "DTEND:20240110T180000",
                                "DTSTAMP:20240105T000000Z"});
    auto restamped = eventFrom(0, {"UID:e", "DTSTART:20240110T150000", "DTEND:20240110T160000",
                                   "DTSTAMP:20240102T000000Z"});
    auto earlier = eventFrom(0, {"UID:f", "DTSTART:20240105T080000", "DTEND:20240105T090000"});
    auto make = [](iCal::CICalendarComponentRecur* owner) {
        return std::make_shared<CICalendarComponentExpanded>(owner);
    };
    const Instance a = make(allDay.get()), b = make(laterAllDay.get()), t = make(timed.get()),
                   l = make(longer.get()), r = make(restamped.get()), e = make(earlier.get());

    // By start: an all-day instance and a timed one of its day start together.
    EXPECT_TRUE(CICalendarComponentExpanded::sortByStart(a, t));
    EXPECT_FALSE(CICalendarComponentExpanded::sortByStart(t, a));
    EXPECT_TRUE(CICalendarComponentExpanded::sortByStart(e, a));
    EXPECT_TRUE(CICalendarComponentExpanded::sortByStart(t, b));

    // All-day first: every all-day instance before every timed one.
    EXPECT_TRUE(CICalendarComponentExpanded::sortAllDayFirst(b, e));
    EXPECT_FALSE(CICalendarComponentExpanded::sortAllDayFirst(e, b));
    EXPECT_TRUE(CICalendarComponentExpanded::sortAllDayFirst(a, b));
    EXPECT_TRUE(CICalendarComponentExpanded::sortAllDayFirst(e, t));
    // l and t both start at 15:00. l ends at 18:00 and t at 16:00, so the longer one sorts first.
    EXPECT_TRUE(CICalendarComponentExpanded::sortAllDayFirst(l, t));  // the longer first
    EXPECT_FALSE(CICalendarComponentExpanded::sortAllDayFirst(t, l));
    // t and r have identical spans, so the DTSTAMP breaks the tie: 20240101 before 20240102.
    EXPECT_TRUE(CICalendarComponentExpanded::sortAllDayFirst(t, r));  // the earlier DTSTAMP
    EXPECT_FALSE(CICalendarComponentExpanded::sortAllDayFirst(r, t));
}

}  // namespace
