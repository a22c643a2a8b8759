// Calendar queries: event instances in display order, to-dos due, busy time and FREEBUSY replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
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

// The instances of each UID in the list.
std::map<std::string, std::vector<std::string>> startsByUid(const Instances& instances) {
    std::map<std::string, std::vector<std::string>> starts;
    for (const auto& instance : instances) {
        starts[instance->getOwner()->getUID()].push_back(instance->getInstanceStart().toText());
    }
    return starts;
}

std::string secondOf(const char* day, int64_t second) {
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02d%02d%02dZ", day, static_cast<int>(second / 3600 % 24),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

TEST(CICalendarQueryTest, EveryEventGetsAShareOfTheBudget) {
    // Five FREQ=SECONDLY events whose UIDs sort first, and a weekly event after them, within
    // a tenth of the usual budget: the secondly events could spend all of it, yet the weekly
    // one is answered whole and the secondly ones up to the cut.
    std::string text = "BEGIN:VCALENDAR\r\n";
    for (int n = 0; n < 5; ++n) {
        text += "BEGIN:VEVENT\r\nUID:a" + std::to_string(n) +
                "\r\nDTSTART:20240101T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY\r\n"
                "END:VEVENT\r\n";
    }
    text += QmsyTest::crlf({"BEGIN:VEVENT", "UID:z", "DTSTART:20240101T120000Z",
                            "DTEND:20240101T130000Z", "RRULE:FREQ=WEEKLY", "END:VEVENT",
                            "END:VCALENDAR"});
    auto calendar = QmsyTest::readCalendar(text);
    const auto year = range("20240101T000000Z", "20250101T000000Z");
    const iCal::ExpansionBudget tenth(iCal::ExpansionBudget::MAX_KEPT / 10,
                                      iCal::ExpansionBudget::MAX_STEPS / 10);
    Instances instances;
    iCal::CICalendarDateTime moment;
    {
        iCal::ExpansionBudget::Scope scope("test", tenth);
        EXPECT_FALSE(calendar->getEventInstances(year, instances, false, &moment));
    }
    EXPECT_LE(instances.size(), iCal::ExpansionBudget::MAX_KEPT / 10);
    const auto starts = startsByUid(instances);
    // Every Monday of 2024 at noon.
    ASSERT_EQ(1u, starts.count("z"));
    EXPECT_EQ(53u, starts.at("z").size());
    EXPECT_EQ("20241230T120000Z", starts.at("z").back());
    // Each secondly event has every second before the cut's moment, and the moment lies
    // past the first hours of the year.
    const int64_t seconds =
        moment.getPosixSeconds() - QmsyTest::at("20240101T000000Z").getPosixSeconds();
    EXPECT_GT(seconds, 3600);
    for (int n = 0; n < 5; ++n) {
        const auto& mine = starts.at("a" + std::to_string(n));
        ASSERT_GE(mine.size(), static_cast<std::size_t>(seconds)) << n;
        for (int64_t second = 0; second < seconds; second += 997) {
            EXPECT_EQ(secondOf("20240101", second), mine[static_cast<std::size_t>(second)]) << n;
        }
    }

    // Free/busy from that answer: the weekly event's hours stay busy, and no time after the
    // cut reads as free.
    CICalendarBusyList busy;
    {
        iCal::ExpansionBudget::Scope scope("test", tenth);
        EXPECT_FALSE(calendar->getFreeBusy(year, busy));
    }
    ASSERT_FALSE(busy.empty());
    bool lastMondayBusy = false;
    for (std::size_t i = 0; i < busy.size(); ++i) {
        const auto& entry = busy[i];
        lastMondayBusy = lastMondayBusy || (entry.busyType == iCal::CICalendarBusyEntry::BUSY &&
                                            entry.period.start.toText() == "20241230T120000Z" &&
                                            entry.period.end.toText() == "20241230T130000Z");
        if (i > 0 && entry.period.start.compare(moment) > 0) {
            EXPECT_EQ(0, busy[i - 1].period.end.compare(entry.period.start)) << i;
        }
    }
    EXPECT_TRUE(lastMondayBusy);
    EXPECT_EQ(iCal::CICalendarBusyEntry::BUSY_UNAVAILABLE, busy.back().busyType);
    EXPECT_EQ("20250101T000000Z", busy.back().period.end.toText());

    // A FREEBUSY reply carries the Mondays and marks the rest from the cut on as
    // unavailable, which a reader of the reply takes as busy.
    iCal::CICalendarVFreeBusy reply(0);
    {
        iCal::ExpansionBudget::Scope scope("test", tenth);
        EXPECT_FALSE(calendar->fillFreeBusy(year, reply));
    }
    const std::string lines = QmsyTest::propertyText(reply);
    EXPECT_NE(std::string::npos, lines.find("FREEBUSY:20241230T120000Z/20241230T130000Z\r\n"))
        << lines.substr(lines.size() > 400 ? lines.size() - 400 : 0);
    EXPECT_NE(std::string::npos, lines.find("FREEBUSY;FBTYPE=BUSY-UNAVAILABLE:" + moment.toText() +
                                            "/20250101T000000Z\r\n"))
        << lines.substr(lines.size() > 400 ? lines.size() - 400 : 0);
    auto replied = QmsyTest::readCalendar("BEGIN:VCALENDAR\r\nBEGIN:VFREEBUSY\r\nUID:f\r\n" +
                                          lines + "END:VFREEBUSY\r\nEND:VCALENDAR\r\n");
    CICalendarBusyList read;
    replied->getVFreeBusyList(read);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(iCal::CICalendarBusyEntry::BUSY_UNAVAILABLE, read.back().busyType);
    EXPECT_EQ("20250101T000000Z", read.back().period.end.toText());
}

TEST(CICalendarQueryTest, TheCutMomentAllowsForOverridesThatMoveDatesBack) {
    // A secondly series whose dates after 01:00 an override (for 03:00, starting at 01:00)
    // moves two hours back, cut by the budget: instances missing from the answer may start
    // two hours before the dates where the cut fell, and the cut's moment says so.
    auto calendar = QmsyTest::readCalendar(
        QmsyTest::crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:s", "DTSTART:20240101T000000Z",
                        "DURATION:PT1S", "RRULE:FREQ=SECONDLY", "END:VEVENT", "BEGIN:VEVENT",
                        "UID:s", "RECURRENCE-ID;RANGE=THISANDFUTURE:20240101T030000Z",
                        "DTSTART:20240101T010000Z", "END:VEVENT", "END:VCALENDAR"}));
    Instances instances;
    iCal::CICalendarDateTime moment;
    {
        iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(20000, 1000000));
        EXPECT_FALSE(calendar->getEventInstances(range("20240101T000000Z", "20240102T000000Z"),
                                                 instances, false, &moment));
    }
    // Seconds from 02:00 the day before.
    const int64_t origin = QmsyTest::at("20231231T220000Z").getPosixSeconds();
    const int64_t cut = moment.getPosixSeconds() - origin;
    EXPECT_GT(cut, 4 * 3600);
    std::vector<int> starts(2 * 86400, 0);
    int64_t lastMoved = 0;
    for (const auto& instance : instances) {
        const int64_t second = instance->getInstanceStart().getPosixSeconds() - origin;
        ASSERT_GE(second, 0);
        ASSERT_LT(second, 2 * 86400);
        ++starts[static_cast<std::size_t>(second)];
        if (instance->getOwner()->hasRecurrenceId()) {
            lastMoved = std::max(lastMoved, second);
        }
    }
    // Every second from 23:00 the day before up to the moment starts an instance: the dates
    // after 01:00 moved back, and from 00:00 to 01:00 the series' own dates as well (at
    // 01:00 the override's own instance).
    for (int64_t second = 3600 + 1; second < cut; ++second) {
        const bool twice = second >= 7200 && second <= 3 * 3600;
        ASSERT_EQ(twice ? 2 : 1, starts[static_cast<std::size_t>(second)]) << second;
    }
    // The last date expanded lies just before the moment plus the two hours.
    EXPECT_EQ(cut - 1, lastMoved);
}

TEST(CICalendarQueryTest, AnEventWhosePeriodsCannotBeBuiltKeepsItsStart) {
    // A yearly rule whose BYxxx parts give 31 million candidates a year: no period fits the
    // budget, yet the start, always the first instance, is answered, and the cut falls just
    // after it.
    auto calendar = QmsyTest::readCalendar(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:y\r\nDTSTART:20240101T000000Z\r\nRRULE:" +
        QmsyTest::everySecondOfTheYear() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    Instances instances;
    iCal::CICalendarDateTime moment;
    EXPECT_FALSE(calendar->getEventInstances(range("20240101T000000Z", "20250101T000000Z"),
                                             instances, false, &moment));
    ASSERT_EQ(1u, instances.size());
    EXPECT_EQ("20240101T000000Z", instances.front()->getInstanceStart().toText());
    EXPECT_EQ("20240101T000001Z", moment.toText());
}

TEST(CICalendarQueryTest, RdateValuesAreChargedInTimeOrder) {
    // One event with 5,000 RDATE values, seconds of one day written in a shuffled order, as
    // date-times or as periods, within a budget that keeps 1,000: the answer holds the
    // earliest of them, every one before the cut's moment.
    std::vector<int> seconds(5000);
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        seconds[i] = static_cast<int>(i) * 7;
    }
    std::shuffle(seconds.begin(), seconds.end(), std::mt19937(43));
    for (const bool periods : {false, true}) {
        std::string values;
        for (const int second : seconds) {
            values += (values.empty() ? "" : ",") + secondOf("20240101", second) +
                      (periods ? "/PT1S" : "");
        }
        auto calendar = QmsyTest::readCalendar(
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:r\r\nDTSTART:20231231T000000Z\r\n"
            "DURATION:PT1S\r\nRDATE" +
            std::string(periods ? ";VALUE=PERIOD:" : ":") + values +
            "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        Instances instances;
        iCal::CICalendarDateTime moment;
        {
            iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(1000, 1000000));
            EXPECT_FALSE(calendar->getEventInstances(range("20240101T000000Z", "20240102T000000Z"),
                                                     instances, false, &moment))
                << periods;
        }
        ASSERT_GT(instances.size(), 500u) << periods;
        ASSERT_LE(instances.size(), 1000u) << periods;
        for (std::size_t i = 0; i < instances.size(); ++i) {
            ASSERT_EQ(secondOf("20240101", static_cast<int64_t>(i) * 7),
                      instances[i]->getInstanceStart().toText())
                << periods;
        }
        EXPECT_EQ(secondOf("20240101", static_cast<int64_t>(instances.size()) * 7), moment.toText())
            << periods;
        // Within the usual budget the answer is whole.
        instances.clear();
        EXPECT_TRUE(calendar->getEventInstances(range("20240101T000000Z", "20240102T000000Z"),
                                                instances, false));
        EXPECT_EQ(seconds.size(), instances.size());
    }
}

TEST(CICalendarQueryTest, OverridesOfRangesAreFoundByBisectionWithinTheBudget) {
    // A secondly series with 2,000 RANGE overrides for dates of another month whose starts
    // lie far from every date asked for: THISANDFUTURE ones start in 2030, THISANDPRIOR ones
    // in 2000, so none owns a date of the hour asked for. Finding that is charged to the
    // budget, and costs each date a bisection rather than a look at every override.
    std::string text =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:m\r\nDTSTART:20240101T000000Z\r\n"
        "DURATION:PT1S\r\nRRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n";
    for (int n = 0; n < 2000; ++n) {
        const bool future = n % 2 == 1;
        text += "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID;RANGE=" +
                std::string(future ? "THISANDFUTURE:" : "THISANDPRIOR:") + secondOf("20240201", n) +
                "\r\nDTSTART:" + secondOf(future ? "20300101" : "20000101", n) +
                "\r\nEND:VEVENT\r\n";
    }
    auto calendar = QmsyTest::readCalendar(text + "END:VCALENDAR\r\n");
    Instances instances;
    std::size_t steps = 0;
    {
        iCal::ExpansionBudget::Scope scope("test");
        EXPECT_TRUE(calendar->getEventInstances(range("20240101T000000Z", "20240101T010000Z"),
                                                instances, false));
        steps = scope.budget().getSteps();
    }
    ASSERT_EQ(3600u, instances.size());
    for (const auto& instance : instances) {
        ASSERT_FALSE(instance->getOwner()->hasRecurrenceId());
    }
    // The series' own periods take two steps a date; the look-ups are charged beside them,
    // a bisection each (a scan would look at 2,000 overrides per date).
    EXPECT_GT(steps, 3u * 3600);
    EXPECT_LT(steps, 64u * 3600);
    // A budget that covers the series but not the look-ups cuts the answer.
    instances.clear();
    {
        iCal::ExpansionBudget::Scope scope("test", iCal::ExpansionBudget(100000, 3 * 3600));
        EXPECT_FALSE(calendar->getEventInstances(range("20240101T000000Z", "20240101T010000Z"),
                                                 instances, false));
    }
}

TEST(CICalendarQueryTest, OwnersAmongRangeOverridesAreThoseTheScanFinds) {
    // A daily series and overrides of both ranges at random starts around its dates (timed,
    // at the dates' own time, and whole days): each instance's owner is what a scan of the
    // overrides sorted by start, from the latest down, finds.
    std::mt19937 random(1143);
    for (int round = 0; round < 20; ++round) {
        std::string text =
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:d\r\nDTSTART:20240101T090000\r\n"
            "DTEND:20240101T100000\r\nRRULE:FREQ=DAILY;COUNT=60\r\nEND:VEVENT\r\n";
        const int overrides = 1 + static_cast<int>(random() % 12);
        for (int n = 0; n < overrides; ++n) {
            char start[32];
            const int day = 1 + static_cast<int>(random() % 28);
            const int month = 1 + static_cast<int>(random() % 2);
            const int kind = static_cast<int>(random() % 3);
            if (kind == 2) {
                std::snprintf(start, sizeof start, ";VALUE=DATE:2024%02d%02d", month, day);
            } else {
                std::snprintf(start, sizeof start, ":2024%02d%02dT%02d0000", month, day,
                              kind == 0 ? 9 : static_cast<int>(random() % 24));
            }
            text += "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:o" + std::to_string(n) +
                    "\r\nRECURRENCE-ID;RANGE=" + (random() % 2 ? "THISANDFUTURE" : "THISANDPRIOR") +
                    ":2023" + std::to_string(1001 + n) + "T090000\r\nDTSTART" + start +
                    "\r\nEND:VEVENT\r\n";
        }
        auto calendar = QmsyTest::readCalendar(text + "END:VCALENDAR\r\n");
        std::vector<iCal::CICalendarComponentRecur*> stored;
        calendar->getOverrides(CICalendar::VEVENT_STORE, "d", stored);
        std::vector<iCal::CICalendarComponentRecur*> prior;
        std::vector<iCal::CICalendarComponentRecur*> future;
        for (auto* override : stored) {
            (override->isRangeThisAndPrior() ? prior : future).push_back(override);
        }
        std::stable_sort(prior.begin(), prior.end(), iCal::CICalendarComponentRecur::lessByStart);
        std::stable_sort(future.begin(), future.end(), iCal::CICalendarComponentRecur::lessByStart);
        auto* master =
            dynamic_cast<iCal::CICalendarComponentRecur*>(calendar->getComponentByKey("u:d"));
        ASSERT_NE(nullptr, master);
        using Owned = std::pair<const iCal::CICalendarComponentRecur*, std::string>;
        std::vector<Owned> expected;
        iCal::CICalendarDateTime date = QmsyTest::at("20240101T090000");
        for (int day = 0; day < 60;
             ++day, date.offsetBy(iCal::CICalendarDateTime::OFFSET_DAYS, 1)) {
            iCal::CICalendarComponentRecur* owner = master;
            for (auto it = prior.rbegin(); it != prior.rend(); ++it) {
                if ((*it)->getStart().compare(date) > 0) {
                    owner = *it;
                    break;
                }
            }
            for (auto it = future.rbegin(); it != future.rend(); ++it) {
                if ((*it)->getStart().compare(date) < 0) {
                    owner = *it;
                    break;
                }
            }
            expected.emplace_back(
                owner, iCal::CICalendarComponentExpanded(owner, date).getInstanceStart().toText());
        }
        Instances instances;
        ASSERT_TRUE(calendar->getEventInstances(range("20240101T000000", "20240401T000000"),
                                                instances, false));
        // Each override also stands as its own instance, at its own start.
        std::vector<Owned> actual;
        std::set<const iCal::CICalendarComponentRecur*> own;
        for (const auto& instance : instances) {
            const auto* owner = instance->getOwner();
            if (owner->hasRecurrenceId() &&
                instance->getInstanceStart().toText() == owner->getStart().toText() &&
                own.insert(owner).second) {
                continue;
            }
            actual.emplace_back(owner, instance->getInstanceStart().toText());
        }
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(expected, actual) << round;
    }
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
