// Calendar queries: event instances in display order, to-dos due, busy time and FREEBUSY replies.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarRecurrence.h"
#include "ical/CICalendarVFreeBusy.h"
#include "ical/ExpansionBudget.h"
#include "tests/ical/CalendarTestSupport.h"
#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarBusyList;
using Instances = std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>>;
using QmsyTest::range;

// A calendar of one VEVENT per entry, each given as its own lines.
std::unique_ptr<CICalendar> eventsCalendar(const std::vector<std::vector<std::string>>& events) {
    std::string text = "BEGIN:VCALENDAR\r\n";
    int uid = 0;
    for (const auto& lines : events) {
        text += "BEGIN:VEVENT\r\nUID:e" + std::to_string(uid++) + "\r\n";
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        text += "END:VEVENT\r\n";
    }
    return QmsyTest::readCalendar(text + "END:VCALENDAR\r\n");
}

std::vector<std::string> timed(const char* from, const char* to,
                               std::vector<std::string> more = {}) {
    more.push_back(std::string("DTSTART:20240105T") + from);
    more.push_back(std::string("DTEND:20240105T") + to);
    return more;
}

std::string freeBusyLines(CICalendar& calendar) {
    iCal::CICalendarVFreeBusy reply(0);
    calendar.fillFreeBusy(range("20240105T000000", "20240106T000000"), reply);
    return QmsyTest::propertyText(reply);
}

std::string busyText(const CICalendarBusyList& list) {
    std::string text;
    for (const auto& entry : list) {
        text += (text.empty() ? "" : " ") + std::to_string(entry.busyType) + " " +
                entry.period.start.toText().substr(9, 4) + "-" +
                entry.period.end.toText().substr(9, 4);
    }
    return text;
}

TEST(CICalendarQueryTest, FillsOneFreeBusyPropertyPerBusyStretch) {
    const struct {
        std::vector<std::vector<std::string>> events;
        const char* expected;
    } cases[] = {
        {{timed("100000", "110000"), timed("103000", "120000"), timed("120000", "130000")},
         "FREEBUSY:20240105T100000/20240105T130000\r\n"},
        {{timed("100000", "110000"), timed("103000", "120000"), timed("120100", "130000")},
         "FREEBUSY:20240105T100000/20240105T120000\r\n"
         "FREEBUSY:20240105T120100/20240105T130000\r\n"},
        {{{"DTSTART;VALUE=DATE:20240105", "DTEND;VALUE=DATE:20240106"},
          timed("100000", "110000", {"TRANSP:TRANSPARENT"})},
         ""},
        {{}, ""},
        // The status is not looked at here.
        {{timed("090000", "093000", {"STATUS:CANCELLED"})},
         "FREEBUSY:20240105T090000/20240105T093000\r\n"},
    };
    for (const auto& c : cases) {
        auto calendar = eventsCalendar(c.events);
        EXPECT_EQ(c.expected, freeBusyLines(*calendar));
    }
}

TEST(CICalendarQueryTest, BusyTimeFollowsStatusAndTransparency) {
    auto calendar = eventsCalendar({
        timed("080000", "083000"),
        timed("090000", "093000", {"STATUS:TENTATIVE"}),
        timed("100000", "103000", {"STATUS:CANCELLED"}),
        timed("110000", "113000", {"STATUS:CONFIRMED"}),
        timed("120000", "123000", {"TRANSP:TRANSPARENT"}),
        {"DTSTART;VALUE=DATE:20240105", "DTEND;VALUE=DATE:20240106"},
    });
    std::istringstream input(QmsyTest::crlf(
        {"BEGIN:VCALENDAR", "BEGIN:VFREEBUSY", "UID:f",
         "FREEBUSY;FBTYPE=BUSY-UNAVAILABLE:20240105T081500/20240105T084500", "END:VFREEBUSY",
         "BEGIN:VFREEBUSY", "UID:g", "FREEBUSY:20240301T081500/20240301T084500", "END:VFREEBUSY",
         "END:VCALENDAR"}));
    ASSERT_TRUE(calendar->parse(input));
    CICalendarBusyList list;
    calendar->getFreeBusy(range("20240105T000000", "20240106T000000"), list);
    EXPECT_EQ("3 0800-0830 2 0830-0845 1 0900-0930 3 1100-1130", busyText(list));

    list.clear();
    calendar->getVFreeBusyList(list);
    EXPECT_EQ("2 0815-0845 3 0815-0845", busyText(list));
    std::vector<iCal::CICalendarVFreeBusy*> components;
    calendar->getVFreeBusyComponents(range("20240301T000000", "20240302T000000"), components);
    ASSERT_EQ(1u, components.size());
    EXPECT_EQ("g", components[0]->getUID());
}

TEST(CICalendarQueryTest, SortsOldAndNewInstancesTogether) {
    auto calendar = eventsCalendar({
        timed("100000", "110000"),
        {"DTSTART;VALUE=DATE:20240105", "DTEND;VALUE=DATE:20240106"},
        {"DTSTART:20240101T090000", "DTEND:20240101T100000", "RRULE:FREQ=DAILY;COUNT=10"},
    });
    Instances list;
    calendar->getEventInstances(range("20240105T000000", "20240106T000000"), list, true);
    Instances older;
    calendar->getEventInstances(range("20240103T000000", "20240104T000000"), older, false);
    ASSERT_EQ(1u, older.size());
    list.push_back(older[0]);
    calendar->getEventInstances(range("20240106T000000", "20240107T000000"), list, true);
    std::string starts;
    for (const auto& instance : list) {
        starts += instance->getInstanceStart().toText() + " ";
    }
    EXPECT_EQ("20240105 20240103T090000 20240105T090000 20240105T100000 20240106T090000 ", starts);

    // A range longer than the limit is expanded up to it.
    list.clear();
    calendar->getEventInstances(range("20240101T000000", "99990101T000000"), list, false);
    EXPECT_EQ(12u, list.size());
}

TEST(CICalendarQueryTest, ListsToDosDue) {
    QmsyTest::FixedClock clock("20240510T120000Z");
    auto calendar = QmsyTest::readCalendar(QmsyTest::crlf({"BEGIN:VCALENDAR",
                                                           "BEGIN:VTODO",
                                                           "UID:done-hour-ago",
                                                           "STATUS:COMPLETED",
                                                           "COMPLETED:20240510T110000Z",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:done-two-days-ago",
                                                           "STATUS:COMPLETED",
                                                           "COMPLETED:20240508T110000Z",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:done-no-date",
                                                           "STATUS:COMPLETED",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:cancelled",
                                                           "STATUS:CANCELLED",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:no-due",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:due-before-yesterday",
                                                           "DUE:20240508T100000",
                                                           "END:VTODO",
                                                           "BEGIN:VTODO",
                                                           "UID:due-tomorrow",
                                                           "DUE:20240511T100000",
                                                           "END:VTODO",
                                                           "END:VCALENDAR"}));
    const struct {
        bool onlyOpen;
        bool allDates;
        const char* upTo;
        const char* expected;
    } cases[] = {
        {true, true, "20240509", "done-hour-ago due-before-yesterday due-tomorrow no-due"},
        {false, false, "20240509", "due-before-yesterday"},
        {false, false, "20240510",
         "cancelled done-hour-ago done-no-date done-two-days-ago due-before-yesterday no-due"},
    };
    for (const auto& c : cases) {
        Instances list;
        calendar->getToDos(c.onlyOpen, c.allDates, QmsyTest::at(c.upTo), list);
        std::string uids;
        for (const auto& instance : list) {
            uids += (uids.empty() ? "" : " ") + instance->getOwner()->getUID();
            EXPECT_FALSE(instance->isRecurring());
        }
        EXPECT_EQ(c.expected, uids) << c.onlyOpen << c.allDates << c.upTo;
    }
}

TEST(CICalendarQueryTest, QueriesOfCalendarsOfSecondlyEventsAreCutByOneBudget) {
    // A few kilobytes of FREQ=SECONDLY events, each query within a budget a tenth of the
    // usual one (so that the test runs fast): all the rules together keep no more than it.
    std::vector<std::vector<std::string>> events;
    for (int hour = 0; hour < 40; ++hour) {
        events.push_back({"DTSTART:20240101T" + std::string(hour < 10 ? "0" : "") +
                              std::to_string(hour % 24) + "0000Z",
                          "DURATION:PT1S", "RRULE:FREQ=SECONDLY"});
    }
    auto calendar = eventsCalendar(events);
    const auto year = range("20240101T000000Z", "20250101T000000Z");
    const iCal::ExpansionBudget tenth(iCal::ExpansionBudget::MAX_KEPT / 10,
                                      iCal::ExpansionBudget::MAX_STEPS / 10);
    Instances instances;
    {
        iCal::ExpansionBudget::Scope scope("test", tenth);
        EXPECT_FALSE(calendar->getEventInstances(year, instances, false));
        EXPECT_TRUE(scope.budget().isCut());
    }
    EXPECT_GT(instances.size(), iCal::ExpansionBudget::MAX_KEPT / 40);
    EXPECT_LE(instances.size(), iCal::ExpansionBudget::MAX_KEPT / 10);
    // What was kept is in order, from the first event's start on.
    EXPECT_EQ("20240101T000000Z", instances.front()->getInstanceStart().toText());
    for (std::size_t i = 1; i < instances.size(); ++i) {
        ASSERT_LE(instances[i - 1]->getInstanceStart().compare(instances[i]->getInstanceStart()),
                  0);
    }
    CICalendarBusyList busy;
    {
        iCal::ExpansionBudget::Scope scope("test", tenth);
        EXPECT_FALSE(calendar->getFreeBusy(year, busy));
    }
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ("20240101T000000", busy.front().period.start.toText().substr(0, 15));

    // A calendar within its budget is answered whole, also by the free/busy queries.
    auto plain = eventsCalendar({timed("100000", "110000", {"RRULE:FREQ=DAILY"})});
    instances.clear();
    EXPECT_TRUE(plain->getEventInstances(year, instances, false));
    EXPECT_EQ(362u, instances.size());
    busy.clear();
    EXPECT_TRUE(plain->getFreeBusy(year, busy));
    iCal::CICalendarVFreeBusy reply(0);
    EXPECT_TRUE(plain->fillFreeBusy(year, reply));
    // The same queries inside a smaller budget are cut.
    iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(100, 100000));
    instances.clear();
    EXPECT_FALSE(plain->getEventInstances(year, instances, false));
    EXPECT_LE(instances.size(), 100u);
    iCal::CICalendarVFreeBusy cutReply(0);
    EXPECT_FALSE(plain->fillFreeBusy(year, cutReply));
}

TEST(CICalendarQueryTest, ReadingSaysWhenItsBudgetWasSpent) {
    // Offsets asked while reading (an end in another zone than its start) spend from the
    // reading's budget: zone "Old" searches back to 993 for an onset that never came.
    auto zones =
        QmsyTest::readCalendar(QmsyTest::crlf({"BEGIN:VCALENDAR",
                                               "BEGIN:VTIMEZONE",
                                               "TZID:Old",
                                               "BEGIN:STANDARD",
                                               "DTSTART:09930101T000000",
                                               "RRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30",
                                               "TZOFFSETTO:+0100",
                                               "END:STANDARD",
                                               "BEGIN:DAYLIGHT",
                                               "DTSTART:09930328T020000",
                                               "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
                                               "TZOFFSETTO:+0200",
                                               "END:DAYLIGHT",
                                               "END:VTIMEZONE",
                                               "BEGIN:VTIMEZONE",
                                               "TZID:New",
                                               "BEGIN:STANDARD",
                                               "DTSTART:19700101T000000",
                                               "TZOFFSETTO:+0200",
                                               "END:STANDARD",
                                               "END:VTIMEZONE",
                                               "END:VCALENDAR"}));
    std::string text = "BEGIN:VCALENDAR\r\n";
    for (int year = 1100; year < 2000; year += 100) {
        const std::string day = std::to_string(year) + "0601T1";
        text += "BEGIN:VEVENT\r\nUID:e" + std::to_string(year) + "\r\nDTSTART;TZID=Old:" + day +
                "00000\r\nDTEND;TZID=New:" + day + "30000\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    {
        iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(1000, 2000));
        std::istringstream input(text);
        CICalendar cut;
        cut.parse(input);
        EXPECT_TRUE(cut.isReadCut());
        EXPECT_EQ(9u, cut.getComponentDB(CICalendar::VEVENT_STORE).getComponents().size());
    }
    auto calendar = QmsyTest::readCalendar(text);
    EXPECT_FALSE(calendar->isReadCut());
    EXPECT_EQ(9u, calendar->getComponentDB(CICalendar::VEVENT_STORE).getComponents().size());
}

}  // namespace
