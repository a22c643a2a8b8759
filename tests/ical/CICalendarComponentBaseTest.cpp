// The property container: adding, removing, writing in name order, and the typed loaders.
#include "ical/CICalendarComponentBase.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/RecurrenceTestSupport.h"

namespace {

using iCal::CICalendarDateTime;
using iCal::CICalendarRecurrenceSet;
using iCal::CICalendarValue;
using QmsyTest::makeEvent;
using QmsyTest::property;
using QmsyTest::texts;

// The fixture holds two SEQUENCE properties, a PRIORITY typed as TEXT and a lower-case "summary",
// so the loaders are checked against the first match, the value type asked for, and exact name
// matching.
TEST(CICalendarComponentBaseTest, SingleValueLoadersTakeTheFirstPropertyOfTheirType) {
    auto event = makeEvent();
    for (const char* line :
         {"SEQUENCE:1", "SEQUENCE:5", "PRIORITY;VALUE=TEXT:high", "TZOFFSETTO:-0500",
          "URL:http://example.com/", "ATTENDEE:mailto:a@b", "SUMMARY:Meeting",
          "DTSTART;TZID=Asia/Tokyo:20240101T090000", "DUE;VALUE=DATE:20240102", "DURATION:PT1H30M",
          "FREEBUSY:20240101T090000Z/PT1H",
          "X-PERIOD;VALUE=PERIOD:20240101T090000Z/20240101T100000Z", "summary:lower"}) {
        event->addProperty(property(line));
    }

    int number = -1;
    // With SEQUENCE:1 and SEQUENCE:5 both present, only the first one added is read, so number
    // becomes 1 and not 5.
    EXPECT_TRUE(event->loadInteger("SEQUENCE", number, CICalendarValue::INTEGER));
    EXPECT_EQ(1, number);
    number = -1;
    // PRIORITY exists but holds a TEXT value. The next line shows it is still present, so this
    // failure comes from the value type, not from the property being absent.
    EXPECT_FALSE(event->loadInteger("PRIORITY", number, CICalendarValue::INTEGER));
    EXPECT_TRUE(event->hasProperty("PRIORITY"));
    // The type argument must match the stored value: SEQUENCE holds an INTEGER, so asking for
    // UTC_OFFSET or TEXT fails.
    EXPECT_FALSE(event->loadInteger("SEQUENCE", number, CICalendarValue::UTC_OFFSET));
    EXPECT_FALSE(event->loadInteger("SEQUENCE", number, CICalendarValue::TEXT));
    EXPECT_FALSE(event->loadInteger("MISSING", number, CICalendarValue::INTEGER));
    // None of the four failed loads wrote to the out-parameter, so it still holds -1.
    EXPECT_EQ(-1, number);
    EXPECT_TRUE(event->loadInteger("TZOFFSETTO", number, CICalendarValue::UTC_OFFSET));
    // The offset -0500 loads as signed seconds: -(5 × 3600) = -18000.
    EXPECT_EQ(-18000, number);

    std::string text = "kept";
    // loadText accepts the URL, ATTENDEE and SUMMARY values, and also PRIORITY's TEXT-typed value
    // that loadInteger refused.
    EXPECT_TRUE(event->loadText("URL", text));
    EXPECT_EQ("http://example.com/", text);
    EXPECT_TRUE(event->loadText("ATTENDEE", text));
    EXPECT_EQ("mailto:a@b", text);
    EXPECT_TRUE(event->loadText("SUMMARY", text));
    EXPECT_EQ("Meeting", text);
    EXPECT_TRUE(event->loadText("PRIORITY", text));
    EXPECT_EQ("high", text);
    text = "kept";
    // DTSTART holds a date-time, so loadText refuses it. Lookup is case-sensitive, so "Summary"
    // finds nothing. Both failures leave "kept" unchanged.
    EXPECT_FALSE(event->loadText("DTSTART", text));
    EXPECT_FALSE(event->loadText("Summary", text));
    EXPECT_EQ("kept", text);

    CICalendarDateTime when;
    EXPECT_TRUE(event->loadDateTime("DTSTART", when));
    // toText gives only the wall time without a Z. The TZID parameter is carried separately in
    // timezone.tzid.
    EXPECT_EQ("20240101T090000", when.toText());
    EXPECT_EQ("Asia/Tokyo", when.timezone.tzid);
    // VALUE=DATE loads as a date-only value into the same object.
    EXPECT_TRUE(event->loadDateTime("DUE", when));
    EXPECT_TRUE(when.dateOnly);
    // A DURATION value is not a date-time, so the load fails and `when` keeps the DUE date, as the
    // next check shows.
    EXPECT_FALSE(event->loadDateTime("DURATION", when));
    EXPECT_EQ("20240102", when.toText());

    iCal::CICalendarDuration duration;
    EXPECT_TRUE(event->loadDuration("DURATION", duration));
    // PT1H30M totals 3600 + 1800 = 5400 seconds.
    EXPECT_EQ(5400, duration.getTotalSeconds());
    EXPECT_FALSE(event->loadDuration("DTSTART", duration));

    iCal::CICalendarPeriod period;
    EXPECT_TRUE(event->loadPeriod("X-PERIOD", period));
    // X-PERIOD is written as start/end, so useDuration is false and end is the second date-time.
    EXPECT_FALSE(period.useDuration);
    EXPECT_EQ("20240101T100000Z", period.end.toText());
    // FREEBUSY is a list: not a single period.
    EXPECT_FALSE(event->loadPeriod("FREEBUSY", period));
    // The failed load left `period` holding the X-PERIOD end.
    EXPECT_EQ("20240101T100000Z", period.end.toText());
}

TEST(CICalendarComponentBaseTest, RecurrenceLoadersAppendEveryProperty) {
    auto event = makeEvent();
    for (const char* line :
         {"RRULE:FREQ=DAILY;COUNT=2", "RRULE;VALUE=TEXT:FREQ=WEEKLY", "RRULE:FREQ=MONTHLY",
          "RDATE;TZID=Asia/Tokyo:20240101T090000,20240102T090000",
          "RDATE;VALUE=PERIOD:20240105T090000Z/PT2H,20240106T090000Z/20240106T100000Z",
          "RDATE;VALUE=DATE:20240107", "EXDATE:20240103T090000Z", "EXRULE:FREQ=YEARLY",
          "X-LIST:a,b"}) {
        event->addProperty(property(line));
    }
    CICalendarRecurrenceSet set;
    // Of the three RRULEs, the one typed VALUE=TEXT is skipped. Only DAILY and MONTHLY are
    // appended, in the order they were added.
    EXPECT_TRUE(event->loadRecurrenceRules("RRULE", set, true));
    ASSERT_EQ(2u, set.rules.size());
    EXPECT_EQ("FREQ=DAILY;COUNT=2", set.rules[0].getText());
    EXPECT_EQ("FREQ=MONTHLY", set.rules[1].getText());
    // The bool selects the target list: false sends EXRULE into exclusionRules and leaves rules
    // alone.
    EXPECT_TRUE(event->loadRecurrenceRules("EXRULE", set, false));
    EXPECT_EQ(1u, set.exclusionRules.size());
    EXPECT_FALSE(event->loadRecurrenceRules("MISSING", set, true));
    // X-LIST holds plain text, not recurrence rules. The call still returns true but appends
    // nothing, so rules stays at two.
    EXPECT_TRUE(event->loadRecurrenceRules("X-LIST", set, true));
    EXPECT_EQ(2u, set.rules.size());

    // All three RDATE properties contribute five dates in insertion order. Both period forms add
    // only their start, whether they end with PT2H or with an end date-time.
    EXPECT_TRUE(event->loadRecurrenceDates("RDATE", set, true));
    EXPECT_EQ("20240101T090000 20240102T090000 20240105T090000Z 20240106T090000Z 20240107",
              texts(set.dates));
    // The TZID parameter applies to every element of its list, while the Z suffix of the period
    // starts marks UTC.
    EXPECT_EQ("Asia/Tokyo", set.dates[0].timezone.tzid);
    EXPECT_EQ("Asia/Tokyo", set.dates[1].timezone.tzid);
    EXPECT_TRUE(set.dates[2].timezone.utc);
    // The stored elements carry the zone now too.
    const auto& stored =
        event->getProperties().find("RDATE")->second.getMultiValue()->getElements();
    // The reference dynamic_cast throws std::bad_cast if the element is not a date-time value, so
    // a wrong element type fails the test instead of misreading memory.
    EXPECT_EQ("Asia/Tokyo",
              dynamic_cast<iCal::CICalendarDateTimeValue&>(*stored[1]).dateTime.timezone.tzid);

    // With false, EXDATE goes into exclusionDates rather than dates.
    EXPECT_TRUE(event->loadRecurrenceDates("EXDATE", set, false));
    EXPECT_EQ("20240103T090000Z", texts(set.exclusionDates));
    EXPECT_FALSE(event->loadRecurrenceDates("MISSING", set, true));
    // Nothing is de-duplicated: loading again appends again.
    EXPECT_TRUE(event->loadRecurrenceDates("EXDATE", set, false));
    EXPECT_EQ(2u, set.exclusionDates.size());
    // A single value is no list: skipped.
    event->addProperty(property("EXDATE;X=1:20240104T090000Z"));
    event->getProperties().find("EXDATE")->second.setValue(QmsyTest::at("20240108"));
    EXPECT_TRUE(event->loadRecurrenceDates("EXDATE", set, false));
    // After the two earlier loads of 20240103, only the list-valued EXDATE adds its 20240104. The
    // single 20240108 value is skipped.
    EXPECT_EQ("20240103T090000Z 20240103T090000Z 20240104T090000Z", texts(set.exclusionDates));
}

TEST(CICalendarComponentBaseTest, KeepsPropertiesByNameInInsertionOrder) {
    auto event = makeEvent();
    for (const char* line : {"SUMMARY:s", "DTSTART:20240101T090000Z", "UID:u",
                             "DTSTART:20240102T090000Z", "X-A:1", "X-A:2", "X-A:3"}) {
        event->addProperty(property(line));
    }
    std::ostringstream os;
    // Output is ordered by property name. Properties sharing a name keep the order they were added
    // in, and each line ends in CRLF.
    event->generateProperties(os);
    EXPECT_EQ(
        "DTSTART:20240101T090000Z\r\nDTSTART:20240102T090000Z\r\nSUMMARY:s\r\nUID:u\r\n"
        "X-A:1\r\nX-A:2\r\nX-A:3\r\n",
        os.str());
    // removeProperties returns how many were removed: zero for an absent name, three for the X-A
    // group.
    EXPECT_EQ(0u, event->removeProperties("MISSING"));
    EXPECT_EQ(3u, event->removeProperties("X-A"));
    EXPECT_FALSE(event->hasProperty("X-A"));
    EXPECT_EQ(2u, event->countProperty("DTSTART"));
    // Exact-case lookup: the SUMMARY property is not found under "summary".
    EXPECT_FALSE(event->hasProperty("summary"));

    // Copies clone the values.
    iCal::CICalendarProperty kept = property("CATEGORIES:a");
    event->addProperty(kept);
    // addProperty stored its own copy, so reparsing `kept` afterwards does not reach the event.
    kept.parseValue("changed");
    auto copy = event->clone();
    // Changing the event after clone leaves the copy still writing CATEGORIES:a, so the two hold
    // separate values.
    event->getProperties().find("CATEGORIES")->second.parseValue("b");
    std::string text;
    EXPECT_TRUE(copy->loadText("UID", text));
    std::ostringstream copied;
    copy->generateProperties(copied);
    EXPECT_NE(std::string::npos, copied.str().find("CATEGORIES:a\r\n"));

    std::ostringstream empty;
    makeEvent()->generateProperties(empty);
    // A component with no properties writes nothing at all, not even a line terminator.
    EXPECT_EQ("", empty.str());
}

}  // namespace
