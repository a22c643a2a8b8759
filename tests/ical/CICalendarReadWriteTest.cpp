// Whole calendars read from iCalendar text and written back, and single calendar resources.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarProperty.h"
#include "ical/CICalendarVEvent.h"
#include "ical/CICalendarValue.h"
#include "tests/ical/CalendarTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarComponent;
using QmsyTest::crlf;
using QmsyTest::readCalendar;
using QmsyTest::writtenCalendar;

const char* const DEFAULTS =
    "CALSCALE:GREGORIAN\r\nPRODID:-//halvern.co.jp//Pellisync//EN\r\nVERSION:2.0\r\n";

// A line followed by one beginning with a space or tab is folded: that one leading whitespace
// character is dropped and the rest appended, so "  ghi" adds " ghi". A bare LF ends a line as
// CRLF does, empty lines are skipped, and a last line without an ending still counts.
TEST(CICalendarReadWriteTest, UnfoldsLines) {
    const struct {
        const char* input;
        std::vector<std::string> lines;
    } cases[] = {
        {"DESCRIPTION:abc\r\n def\r\nX:1", {"DESCRIPTION:abcdef", "X:1"}},
        {"A:abc\n\tdef\n  ghi\n", {"A:abcdef ghi"}},
        {"A:1\r\n\r\nB:2\r\n", {"A:1", "B:2"}},
        // A blank line ends the folding; the continuation after it is a line of its own.
        {"A:1\n\n x\n", {"A:1", " x"}},
        {"", {}},
        {"last without end", {"last without end"}},
    };
    // Each case gets its own stream and buffers, since lookAhead carries a line already read from
    // one stream into the next call.
    for (const auto& c : cases) {
        std::istringstream input(c.input);
        std::string line;
        std::string lookAhead;
        std::vector<std::string> lines;
        // readFoldedLine reads one line ahead to see whether it continues the current one, so the
        // same lookAhead string must be passed on every call for a stream; it returns false once
        // no line is left.
        while (iCal::readFoldedLine(input, line, lookAhead)) {
            lines.push_back(line);
        }
        EXPECT_EQ(c.lines, lines) << c.input;
    }
}

// A fresh calendar writes only the defaults. clear drops what was read or set, the dirty flag
// included, but keeps the calendar's reference number.
TEST(CICalendarReadWriteTest, NewCalendarHoldsTheDefaultsAgainAfterClear) {
    CICalendar calendar;
    EXPECT_EQ(std::string("BEGIN:VCALENDAR\r\n") + DEFAULTS + "END:VCALENDAR\r\n",
              writtenCalendar(calendar));
    // Taken before parsing so that clear can be shown to keep the calendar's reference.
    const unsigned long ref = calendar.getCalendarRef();
    std::istringstream input(crlf({"BEGIN:VCALENDAR", "METHOD:PUBLISH", "X-WR-CALNAME:N",
                                   "BEGIN:VEVENT", "UID:a", "END:VEVENT", "END:VCALENDAR"}));
    ASSERT_TRUE(calendar.parse(input));
    EXPECT_EQ("PUBLISH", calendar.getMethod());
    calendar.setDescription("d");
    calendar.clear();
    EXPECT_FALSE(calendar.isDirty());
    EXPECT_EQ("", calendar.getName());
    EXPECT_EQ("", calendar.getMethod());
    EXPECT_EQ(ref, calendar.getCalendarRef());
    EXPECT_EQ(std::string("BEGIN:VCALENDAR\r\n") + DEFAULTS + "END:VCALENDAR\r\n",
              writtenCalendar(calendar));
}

// setProductDomain is global: it changes the PRODID of calendars built or cleared afterwards, not
// of one that already holds its defaults. An empty domain brings back the built-in one, which also
// keeps DEFAULTS right for the other tests.
TEST(CICalendarReadWriteTest, ProductDomainNamesTheMakerInLaterDefaults) {
    const auto prodid = [](CICalendar& calendar) {
        std::string text;
        calendar.loadText("PRODID", text);
        return text;
    };
    CICalendar::setProductDomain("example.org");
    CICalendar calendar;
    EXPECT_EQ("-//example.org//Pellisync//EN", prodid(calendar));
    CICalendar::setProductDomain("");
    EXPECT_EQ("-//example.org//Pellisync//EN", prodid(calendar));
    calendar.clear();
    EXPECT_EQ("-//halvern.co.jp//Pellisync//EN", prodid(calendar));
}

// Lines before the calendar and lines that are not properties are passed over. A second VEVENT
// with a UID already held is refused, so the first stays. The PRODID read is replaced by the
// calendar's own. In the block after the first VCALENDAR, the event with UID b is never closed;
// neither that event nor the block's property is kept, yet parsing reports success.
TEST(CICalendarReadWriteTest, ReadsComponentsAndCalendarProperties) {
    bool parsed = false;
    auto calendar =
        readCalendar("preamble\r\nbegin:vcalendar\r\n" + crlf({"BEGIN:VCALENDAR",
                                                               "PRODID:-//Other//EN",
                                                               "VERSION:2.0",
                                                               "CALSCALE:GREGORIAN",
                                                               "X-WR-CALNAME:Team",
                                                               "BEGIN:VALARM",
                                                               "not a property",
                                                               "BEGIN:VEVENT",
                                                               "UID:a",
                                                               "DTSTART:20240105T100000",
                                                               "BEGIN:VALARM",
                                                               "ACTION:DISPLAY",
                                                               "TRIGGER:-PT5M",
                                                               "BEGIN:VEVENT",
                                                               "END:VALARM",
                                                               "BEGIN:STANDARD",
                                                               "END:STANDARD",
                                                               "END:VEVENT",
                                                               "BEGIN:VEVENT",
                                                               "UID:a",
                                                               "SUMMARY:second",
                                                               "END:VEVENT",
                                                               "BEGIN:VTODO",
                                                               "UID:t",
                                                               "END:VTODO",
                                                               "BEGIN:VJOURNAL",
                                                               "UID:j",
                                                               "END:VJOURNAL",
                                                               "BEGIN:VFREEBUSY",
                                                               "UID:f",
                                                               "END:VFREEBUSY",
                                                               "END:VCALENDAR",
                                                               "BEGIN:VCALENDAR",
                                                               "X-WR-CALDESC:more",
                                                               "BEGIN:VEVENT",
                                                               "UID:b",
                                                               "END:VCALENDAR"}),
                     &parsed);
    EXPECT_TRUE(parsed);
    EXPECT_EQ("Team", calendar->getName());
    EXPECT_EQ("", calendar->getDescription());  // its END:VCALENDAR never came
    // The stray BEGIN:VALARM line was dropped.
    EXPECT_EQ(0u, calendar->getProperties().count("BEGIN"));
    EXPECT_EQ(1u, calendar->getProperties().count("PRODID"));
    std::string prodid;
    calendar->loadText("PRODID", prodid);
    EXPECT_EQ("-//halvern.co.jp//Pellisync//EN", prodid);
    // Master components are keyed as "u:" followed by the UID; overrides use "r:" with the
    // recurrence id appended, as further down.
    CICalendarComponent* event = calendar->getComponentByKey("u:a");
    ASSERT_NE(nullptr, event);
    // An empty summary shows that the first event with UID a was kept and the one with
    // SUMMARY:second refused.
    EXPECT_EQ("", static_cast<iCal::CICalendarComponentRecur*>(event)->getSummary());
    // The STANDARD block inside the event is not kept as a sub-component; only the alarm is.
    ASSERT_EQ(1u, event->getSubComponents().size());
    EXPECT_EQ(CICalendarComponent::VALARM, event->getSubComponents()[0]->getType());
    // Inside the alarm, the BEGIN:VEVENT line was dropped.
    EXPECT_EQ(0u, event->getSubComponents()[0]->getProperties().count("BEGIN"));
    // Only ACTION and TRIGGER remain in the alarm.
    EXPECT_EQ(2u, event->getSubComponents()[0]->getProperties().size());
    // Assumes the store numbers run without gaps from the to-do store to the free-busy store; each
    // of these four kinds gives one component.
    for (int store = CICalendar::VTODO_STORE; store <= CICalendar::VFREEBUSY_STORE; ++store) {
        EXPECT_EQ(1u, calendar->getComponentDB(store).getComponents().size()) << store;
    }
    EXPECT_EQ(nullptr, calendar->getComponentByKey("u:b"));
}

// A VERSION other than 2.0, a CALSCALE other than GREGORIAN in that exact case, or a VERSION with
// a VALUE parameter ends the reading at that line. What came before stays, what follows is not
// read, and the zone read is not merged into the shared time zone calendar.
TEST(CICalendarReadWriteTest, WrongVersionOrScaleStopsTheReading) {
    const struct {
        const char* line;
        bool parsed;
    } cases[] = {
        {"VERSION:1.0", false},
        {"CALSCALE:gregorian", false},
        {"VERSION;VALUE=INTEGER:2", false},
        {"VERSION:2.0", true},
    };
    // The passing case must stay last: once Stopped/Zone is merged into the shared calendar, the
    // earlier cases' check for its absence would fail.
    for (const auto& c : cases) {
        // Starts at the opposite of the expected value, so the check shows that readCalendar wrote
        // the flag.
        bool parsed = !c.parsed;
        auto calendar =
            readCalendar(crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "END:VEVENT",
                               "BEGIN:VTIMEZONE", "TZID:Stopped/Zone", "END:VTIMEZONE", c.line,
                               "BEGIN:VEVENT", "UID:b", "END:VEVENT", "END:VCALENDAR"}),
                         &parsed);
        EXPECT_EQ(c.parsed, parsed) << c.line;
        EXPECT_NE(nullptr, calendar->getComponentByKey("u:a")) << c.line;
        EXPECT_EQ(c.parsed, calendar->getComponentByKey("u:b") != nullptr) << c.line;
        EXPECT_EQ(c.parsed,
                  CICalendar::getTimezoneCalendar().getVTimezone("Stopped/Zone") != nullptr)
            << c.line;
    }
    // Text that ends before its event and its calendar close reports failure.
    bool parsed = true;
    readCalendar("begin:vcalendar\r\nBEGIN:VEVENT\r\n", &parsed);
    EXPECT_FALSE(parsed);
}

// parseComponent reads one resource and returns its event. The address and entity tag go on the
// event and its sub-components, and the last METHOD goes on the event as a private property rather
// than on the calendar. The calendar name is ignored, other components of the resource are added
// too, and the zone goes both into this calendar and into the shared one. Nothing after the first
// END:VCALENDAR is read.
TEST(CICalendarReadWriteTest, ReadsOneResource) {
    CICalendar calendar;
    std::istringstream input(crlf({"BEGIN:VCALENDAR",
                                   "METHOD:CANCEL",
                                   "METHOD:REQUEST",
                                   "X-WR-CALNAME:ignored",
                                   "BEGIN:VTIMEZONE",
                                   "TZID:Resource/Zone",
                                   "BEGIN:STANDARD",
                                   "DTSTART:19700101T000000",
                                   "TZOFFSETTO:+0100",
                                   "END:STANDARD",
                                   "END:VTIMEZONE",
                                   "BEGIN:VEVENT",
                                   "UID:r",
                                   "DTSTART;TZID=Resource/Zone:20240105T100000",
                                   "BEGIN:VALARM",
                                   "ACTION:DISPLAY",
                                   "TRIGGER:-PT5M",
                                   "END:VALARM",
                                   "END:VEVENT",
                                   "BEGIN:VTODO",
                                   "UID:t",
                                   "END:VTODO",
                                   "END:VCALENDAR",
                                   "BEGIN:VCALENDAR",
                                   "BEGIN:VEVENT",
                                   "UID:later",
                                   "END:VEVENT",
                                   "END:VCALENDAR"}));
    // The entity tag is stored with its quotes as given.
    CICalendarComponent* event = calendar.parseComponent(input, "r.ics", "\"e1\"");
    ASSERT_NE(nullptr, event);
    EXPECT_EQ("r", event->getUID());
    EXPECT_EQ("r.ics", event->getRURL());
    EXPECT_EQ("\"e1\"", event->getETag());
    EXPECT_EQ("r.ics", event->getSubComponents().at(0)->getRURL());
    std::string method;
    EXPECT_TRUE(event->loadText("X-QUENTARA-PRIVATE-METHOD", method));
    EXPECT_EQ("REQUEST", method);
    EXPECT_FALSE(calendar.hasProperty("METHOD"));
    EXPECT_FALSE(calendar.hasProperty("X-WR-CALNAME"));
    EXPECT_NE(nullptr, calendar.getComponentByKey("u:t"));
    EXPECT_EQ(nullptr, calendar.getComponentByKey("u:later"));
    EXPECT_NE(nullptr, calendar.getVTimezone("Resource/Zone"));
    EXPECT_NE(nullptr, CICalendar::getTimezoneCalendar().getVTimezone("Resource/Zone"));

    // A refused or unfinished component is no result.
    std::istringstream again(crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:t2", "END:VEVENT"}));
    std::istringstream duplicate(crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:t", "END:VTODO"}));
    std::istringstream unfinished(
        crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:u", "BEGIN:VALARM", "END:VCALENDAR"}));
    // Without END:VCALENDAR the event, once ended, is still returned. A component whose UID is
    // already held (the to-do t) is refused, and one whose alarm or own block never ends gives
    // null and is not stored.
    EXPECT_NE(nullptr, calendar.parseComponent(again, "", ""));
    EXPECT_EQ(nullptr, calendar.parseComponent(duplicate, "", ""));
    std::istringstream unended(crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:v"}));
    EXPECT_EQ(nullptr, calendar.parseComponent(unfinished, "", ""));
    EXPECT_EQ(nullptr, calendar.parseComponent(unended, "", ""));
    EXPECT_EQ(nullptr, calendar.getComponentByKey("u:u"));
    EXPECT_EQ(nullptr, calendar.getComponentByKey("u:v"));
}

// Reading a resource does not check VERSION or CALSCALE, and the calendar keeps a single VERSION
// and CALSCALE of its own. The calendar's zones reach the shared calendar only after a resource
// that holds a zone, and then the zones already held go too.
TEST(CICalendarReadWriteTest, ResourceReadingChecksNoVersionAndMergesOnlyAfterAZone) {
    // A zone held by the calendar but not merged: the reading stopped at the wrong version.
    bool parsed = true;
    // The failed read leaves Held/Zone in this calendar but not in the shared one, since the
    // reading stopped before any merge.
    auto calendar = readCalendar(crlf({"BEGIN:VCALENDAR", "BEGIN:VTIMEZONE", "TZID:Held/Zone",
                                       "END:VTIMEZONE", "VERSION:1.0", "END:VCALENDAR"}),
                                 &parsed);
    ASSERT_FALSE(parsed);
    ASSERT_NE(nullptr, calendar->getVTimezone("Held/Zone"));
    CICalendar& zones = CICalendar::getTimezoneCalendar();

    std::istringstream withoutZone(crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "CALSCALE:JULIAN",
                                         "BEGIN:VEVENT", "UID:w", "END:VEVENT", "END:VCALENDAR"}));
    CICalendarComponent* event = calendar->parseComponent(withoutZone, "w.ics", "");
    ASSERT_NE(nullptr, event);
    EXPECT_EQ("w", event->getUID());
    EXPECT_EQ(1u, calendar->getProperties().count("VERSION"));
    EXPECT_EQ(1u, calendar->getProperties().count("CALSCALE"));
    EXPECT_EQ(nullptr, zones.getVTimezone("Held/Zone"));

    std::istringstream withZone(crlf({"BEGIN:VCALENDAR", "BEGIN:VTIMEZONE", "TZID:Read/Zone",
                                      "END:VTIMEZONE", "END:VCALENDAR"}));
    // A resource holding only a zone yields no component, yet both its zone and the calendar's
    // held zone are merged.
    EXPECT_EQ(nullptr, calendar->parseComponent(withZone, "z.ics", ""));
    EXPECT_NE(nullptr, zones.getVTimezone("Read/Zone"));
    EXPECT_NE(nullptr, zones.getVTimezone("Held/Zone"));
}

// A line named BEGIN or END, in any case and at calendar or component level, is dropped rather
// than kept as a property; near names such as END:VEVENTS are dropped too. A BEGIN of another kind
// inside the event opens nothing, so the SUMMARY after it belongs to the event.
TEST(CICalendarReadWriteTest, NeverWritesAPropertyNamedBeginOrEnd) {
    // Stray delimiter lines, which would open or close components in the text written.
    auto calendar = readCalendar(
        crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "END:VCALENDARD", "begin:vtodo",
              "BEGIN;X-A=1:VEVENT", "BEGIN:VEVENT", "UID:a", "END:VEVENTS", "End:Vevent2",
              "BEGIN:VJOURNAL", "SUMMARY:kept", "END:VEVENT", "END:VCALENDAR"}));
    for (const char* name : {"BEGIN", "begin", "END"}) {
        EXPECT_EQ(0u, calendar->getProperties().count(name)) << name;
    }
    CICalendarComponent* event = calendar->getComponentByKey("u:a");
    ASSERT_NE(nullptr, event);
    // Properties added through the interface are not written either.
    event->addProperty(iCal::CICalendarProperty("begin", "VALARM", iCal::CICalendarValue::TEXT));
    calendar->addProperty(
        iCal::CICalendarProperty("END", "VCALENDAR", iCal::CICalendarValue::TEXT));
    EXPECT_EQ(std::string("BEGIN:VCALENDAR\r\n") + DEFAULTS +
                  "BEGIN:VEVENT\r\nSUMMARY:kept\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
              writtenCalendar(*calendar));
}

TEST(CICalendarReadWriteTest, WritesTheZonesItUses) {
    // The result is thrown away; reading it only puts Written/Zone into the shared time zone
    // calendar.
    readCalendar(QmsyTest::usEasternCalendar("Written/Zone"));
    auto calendar = readCalendar(crlf(
        {"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Written/Zone:20240105T100000",
         "DTEND;TZID=Unknown/Zone:20240105T110000", "END:VEVENT", "END:VCALENDAR"}));
    // The calendar does not hold the zone it refers to until it is written. Writing copies the
    // zone in from the shared calendar and puts the VTIMEZONE ahead of the events, while an
    // unknown zone is neither copied nor written.
    EXPECT_EQ(nullptr, calendar->getVTimezone("Written/Zone"));
    const std::string text = writtenCalendar(*calendar);
    EXPECT_NE(nullptr, calendar->getVTimezone("Written/Zone"));
    EXPECT_EQ(nullptr, calendar->getVTimezone("Unknown/Zone"));
    const std::size_t zone = text.find("BEGIN:VTIMEZONE\r\n");
    ASSERT_NE(std::string::npos, zone);
    EXPECT_LT(zone, text.find("BEGIN:VEVENT"));
    EXPECT_EQ(std::string::npos, text.find("TZID:Unknown/Zone"));

    // Read again, the text gives the same text.
    auto reread = readCalendar(text);
    EXPECT_EQ(text, writtenCalendar(*reread));
}

// generateComponent writes one resource: the master with both overrides as three VEVENT blocks, or
// an override as two. The event count is checked for each case.
TEST(CICalendarReadWriteTest, WritesOneResourceWithEachOverrideOnce) {
    readCalendar(QmsyTest::usEasternCalendar("Resource/Eastern"));
    auto calendar = readCalendar(
        crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:s", "DTSTART:20240101T100000",
              "RRULE:FREQ=DAILY;COUNT=5", "END:VEVENT", "BEGIN:VEVENT", "UID:s",
              "RECURRENCE-ID:20240102T100000", "DTSTART;TZID=Resource/Eastern:20240102T120000",
              "END:VEVENT", "BEGIN:VEVENT", "UID:s", "RECURRENCE-ID:20240103T100000",
              "SUMMARY:moved", "END:VEVENT", "END:VCALENDAR"}));
    CICalendarComponent* master = calendar->getComponentByKey("u:s");
    // An override's key is "r:" followed by the UID and the RECURRENCE-ID value.
    CICalendarComponent* second = calendar->getComponentByKey("r:s20240102T100000");
    ASSERT_NE(nullptr, master);
    ASSERT_NE(nullptr, second);
    for (CICalendarComponent* component : {master, second}) {
        std::ostringstream os;
        calendar->generateComponent(os, *component);
        const std::string text = os.str();
        std::size_t events = 0;
        // The search resumes one character past each hit, so no match is counted twice.
        for (std::size_t at = text.find("BEGIN:VEVENT"); at != std::string::npos;
             at = text.find("BEGIN:VEVENT", at + 1)) {
            ++events;
        }
        EXPECT_EQ(component == master ? 3u : 2u, events) << text;
        // Position 0 means the text starts with the header and defaults, with a zone right after
        // them. Even the master's resource carries the zone that only an override uses.
        EXPECT_EQ(0u,
                  text.find(std::string("BEGIN:VCALENDAR\r\n") + DEFAULTS + "BEGIN:VTIMEZONE\r\n"))
            << text;
    }
    // Unlike writing the whole calendar, writing one resource does not copy the zone into the
    // calendar.
    EXPECT_EQ(nullptr, calendar->getVTimezone("Resource/Eastern"));
}

}  // namespace
