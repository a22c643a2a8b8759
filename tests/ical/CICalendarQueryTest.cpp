// Calendar queries: event instances in display order, to-dos due, busy time and FREEBUSY replies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarVFreeBusy.h"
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

}  // namespace
