// Time zones: the element in force, offsets and descriptors, the 2007 upgrade, and the
// runtime's named zones answered from the time-zone calendar.
#include "ical/CICalendarVTimezone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "tests/ical/CalendarTestSupport.h"
#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarVTimezone;
using QmsyTest::at;
using QmsyTest::crlf;
using QmsyTest::readCalendar;

// One zone of the given elements, each a DTSTART, a TZOFFSETTO and an optional TZNAME.
struct Element {
    // Written after both BEGIN: and END:, so it names the element; these tests use STANDARD or
    // DAYLIGHT.
    const char* kind;
    const char* start;
    const char* offset;
    // An empty string leaves out the TZNAME line; the pointer must not be null, since its first
    // byte is read.
    const char* name;
    // An empty string leaves out the RRULE line, by the same test as name.
    const char* rule;
};

// Builds a whole VCALENDAR holding one VTIMEZONE with the given TZID, each line ended by CRLF; the
// texts of several calls can be joined and read as one input, as ListsZonesByOffset does.
std::string zoneCalendar(const char* tzid, std::initializer_list<Element> elements) {
    std::string text = crlf({"BEGIN:VCALENDAR", "BEGIN:VTIMEZONE"}) + "TZID:" + tzid + "\r\n";
    for (const Element& element : elements) {
        // Each element gets its BEGIN, DTSTART and TZOFFSETTO lines in this order; the optional
        // lines follow, and END closes it with the same kind.
        text += std::string("BEGIN:") + element.kind + "\r\nDTSTART:" + element.start +
                "\r\nTZOFFSETTO:" + element.offset + "\r\n";
        if (element.name[0] != '\0') {
            text += std::string("TZNAME:") + element.name + "\r\n";
        }
        if (element.rule[0] != '\0') {
            text += std::string("RRULE:") + element.rule + "\r\n";
        }
        text += std::string("END:") + element.kind + "\r\n";
    }
    return text + crlf({"END:VTIMEZONE", "END:VCALENDAR"});
}

TEST(CICalendarVTimezoneTest, AnswersOffsetsAndDescriptorsOfUsEastern) {
    auto calendar = readCalendar(QmsyTest::usEasternCalendar());
    CICalendarVTimezone* zone = calendar->getVTimezone("US-Eastern");
    ASSERT_NE(nullptr, zone);
    const struct {
        const char* when;
        int offset;
        const char* descriptor;
    } cases[] = {
        {"20060701T120000", -14400, "(EDT)"},
        {"20061201T120000", -18000, "(EST)"},
        // At an onset the previous observance is still in force.
        {"20060402T020000", -18000, "(EST)"},
        {"20060402T020001", -14400, "(EDT)"},
        {"20061029T020000", -14400, "(EDT)"},
        {"20061029T020001", -18000, "(EST)"},
        // A TZID on the date-time is not looked at.
        {"19500101T000000", 0, ""},
    };
    // The seconds on both sides of each 2006 onset fix which observance owns the onset instant
    // itself.
    for (const auto& c : cases) {
        iCal::CICalendarDateTime when = at(c.when);
        // An unrelated TZID on each date-time checks that the answer comes from this zone's own
        // elements alone.
        when.timezone.tzid = "Elsewhere";
        EXPECT_EQ(c.offset, zone->getOffsetSeconds(when)) << c.when;
        EXPECT_EQ(c.descriptor, zone->getDescriptor(when)) << c.when;
    }
    // The sort offset is the mean of the two observances: (-14400 + -18000) / 2 = -16200, that is
    // -4:30; the later cases match this too.
    EXPECT_EQ(-16200, zone->getSortOffset());
}

TEST(CICalendarVTimezoneTest, UpgradesTo2007RulesAtOnce) {
    auto calendar = readCalendar(QmsyTest::usEasternCalendar());
    CICalendarVTimezone* zone = calendar->getVTimezone("US-Eastern");
    ASSERT_NE(nullptr, zone);
    // Questions before the upgrade fill the onset caches with the old dates.
    EXPECT_EQ(-18000, zone->getOffsetSeconds(at("20070320T120000")));
    // Before the upgrade the zone fails the 2007 check, and timezonesUpToDate names it in the
    // vector it fills.
    EXPECT_FALSE(zone->validFor2007());
    std::vector<std::string> stale;
    EXPECT_FALSE(calendar->timezonesUpToDate(stale));
    EXPECT_EQ(std::vector<std::string>{"US-Eastern"}, stale);

    calendar->upgradeTimezones();
    EXPECT_TRUE(zone->validFor2007());
    // The two old elements stay, now capped, and the new DAYLIGHT and STANDARD are appended after
    // them at indexes 2 and 3.
    ASSERT_EQ(4u, zone->getSubComponents().size());
    const auto& daylight = *zone->getSubComponents()[2];
    const auto& standard = *zone->getSubComponents()[3];
    EXPECT_EQ("BEGIN:DAYLIGHT", daylight.getBeginDelimiter());
    EXPECT_EQ("BEGIN:STANDARD", standard.getBeginDelimiter());
    std::ostringstream os;
    zone->generate(os, false);
    const std::string text = os.str();
    // The old rules get an UNTIL in UTC at their last onset: 02:00 EDT on 29 October 2006 is
    // 06:00Z (offset -4 h), and 02:00 EST on 2 April 2006 is 07:00Z (offset -5 h); the new rules
    // start at 11 March and 4 November 2007.
    for (const char* line :
         {"RRULE:FREQ=YEARLY;UNTIL=20061029T060000Z;BYDAY=-1SU;BYMONTH=10\r\n",
          "RRULE:FREQ=YEARLY;UNTIL=20060402T070000Z;BYDAY=1SU;BYMONTH=4\r\n",
          "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\n",
          "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH="
          "11\r\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line << " in\n" << text;
    }
    // 2006 keeps the old dates; 1 and 10 November 2007 lie on either side of the new 4 November
    // onset; in 2030 the second Sunday of March is the 10th, so the 9th is EST and the 11th EDT.
    const struct {
        const char* when;
        int offset;
    } cases[] = {
        {"20060320T120000", -18000}, {"20060420T120000", -14400}, {"20070320T120000", -14400},
        {"20071101T120000", -14400}, {"20071110T120000", -18000}, {"20300309T120000", -18000},
        {"20300311T120000", -14400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.offset, zone->getOffsetSeconds(at(c.when))) << c.when;
    }
    // Cleared so that the check below sees only what that call puts in.
    stale.clear();
    EXPECT_TRUE(calendar->timezonesUpToDate(stale));
    EXPECT_TRUE(stale.empty());
}

TEST(CICalendarVTimezoneTest, ElementsInForceAndSortOffsets) {
    const struct {
        const char* name;
        std::string calendar;
        const char* when;
        int offset;
        // Without a TZNAME the descriptor is the element's offset text; with one, it is the name
        // in parentheses.
        const char* descriptor;
        // Asked of the zone as a whole, so it need not match the offset at when, as the
        // before-every-start case shows.
        int sortOffset;
        bool valid2007;
    } cases[] = {
        {"no TZNAME, negative",
         zoneCalendar("a", {{"STANDARD", "19700101T000000", "-0500", "", ""}}), "20200101T000000",
         -18000, "-0500", -18000, true},
        {"no TZNAME, half hour",
         zoneCalendar("a", {{"STANDARD", "19700101T000000", "+0530", "", ""}}), "20200101T000000",
         19800, "+0530", 19800, true},
        {"no TZNAME, zero", zoneCalendar("a", {{"STANDARD", "19700101T000000", "+0000", "", ""}}),
         "20200101T000000", 0, "+0000", 0, true},
        {"before every start",
         zoneCalendar("a", {{"STANDARD", "19700101T000000", "+0900", "JST", ""}}),
         "19691231T235959", 0, "", 32400, true},
        {"no elements", zoneCalendar("a", {}), "20200101T000000", 0, "", 0, true},
        {"same onsets go to STANDARD",
         zoneCalendar("a", {{"DAYLIGHT", "19700101T000000", "-0400", "D", "FREQ=YEARLY"},
                            {"STANDARD", "19700101T000000", "-0500", "S", "FREQ=YEARLY"}}),
         "20200601T000000", -18000, "(S)", -16200, true},
        {"plus nine with old-style rules",
         zoneCalendar(
             "a",
             {{"STANDARD", "19671029T020000", "+0900", "", "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10"},
              {"DAYLIGHT", "19870405T020000", "+1000", "", "FREQ=YEARLY;BYDAY=1SU;BYMONTH=4"}}),
         "20060701T120000", 36000, "+1000", 34200, true},
    };
    // Each case reads a calendar of its own and asks that calendar's zone a. Where both elements
    // have the same DTSTART and rule they share each onset, and STANDARD wins, with -16200 again
    // the mean.
    for (const auto& c : cases) {
        auto calendar = readCalendar(c.calendar);
        CICalendarVTimezone* zone = calendar->getVTimezone("a");
        ASSERT_NE(nullptr, zone) << c.name;
        // The plus-nine case is in daylight time in July 2006, after the 2 April onset of its
        // first-Sunday-of-April rule, so 36000; its sort offset 34200 is the mean of 32400 and
        // 36000.
        EXPECT_EQ(c.offset, zone->getOffsetSeconds(at(c.when))) << c.name;
        EXPECT_EQ(c.descriptor, zone->getDescriptor(at(c.when))) << c.name;
        // Before every start the offset is 0 and the descriptor empty, yet the sort offset is
        // still the element's 32400; with no elements all three are zero or empty.
        EXPECT_EQ(c.sortOffset, zone->getSortOffset()) << c.name;
        // Each case here passes the 2007 check, even the one with first-Sunday-of-April rules,
        // unlike US-Eastern above.
        EXPECT_EQ(c.valid2007, zone->validFor2007()) << c.name;
    }
}

TEST(CICalendarVTimezoneTest, RefusesElementsWithMoreThanAFewOnsetsAYear) {
    const struct {
        const char* rule;
        bool taken;
    } cases[] = {
        {"FREQ=HOURLY", false},
        {"FREQ=DAILY", false},
        {"FREQ=WEEKLY", false},
        {"FREQ=YEARLY;BYDAY=SU", false},
        {"FREQ=YEARLY;BYMONTH=3,10;BYMONTHDAY=8,9,10,11,12,13,14", false},
        {"FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8,9,10,11,12,13,14;BYDAY=SU", true},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=SU", true},
        {"FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU", true},
        {"FREQ=MONTHLY;BYDAY=1SU", true},
        {"FREQ=DAILY;INTERVAL=31", true},
        {"FREQ=FORTNIGHTLY", true},
    };
    // Each case pairs a plain STANDARD with a DAYLIGHT carrying the rule; a refused DAYLIGHT is
    // dropped, leaving one sub-component.
    for (const auto& c : cases) {
        auto calendar = readCalendar(
            zoneCalendar("a", {{"STANDARD", "19700101T000000", "+0100", "A", ""},
                               {"DAYLIGHT", "19700301T000000", "+0200", "B", c.rule}}));
        CICalendarVTimezone* zone = calendar->getVTimezone("a");
        ASSERT_NE(nullptr, zone) << c.rule;
        // Refused: hourly, daily and weekly rules, every Sunday (52 a year) and 2 months × 7 days
        // (14). Kept: those days narrowed to Sunday (one), the four or five Sundays of March, two
        // last Sundays, twelve monthly first Sundays, a 31-day interval (about twelve) and the
        // unknown FREQ=FORTNIGHTLY.
        EXPECT_EQ(c.taken ? 2u : 1u, zone->getSubComponents().size()) << c.rule;
    }

    // The zone of a calendar whose daily rule began in 993 answers at once from the
    // element that was taken.
    auto calendar =
        readCalendar(zoneCalendar("b", {{"STANDARD", "09930101T000000", "+0100", "A", "FREQ=DAILY"},
                                        {"DAYLIGHT", "09930101T000000", "+0200", "B", ""}}));
    CICalendarVTimezone* zone = calendar->getVTimezone("b");
    ASSERT_NE(nullptr, zone);
    // The STANDARD with the daily rule is dropped, so only the DAYLIGHT element remains.
    ASSERT_EQ(1u, zone->getSubComponents().size());
    // 7200 seconds is the remaining element's +0200.
    EXPECT_EQ(7200, zone->getOffsetSeconds(at("20240101T120000")));
}

TEST(CICalendarVTimezoneTest, RefusesElementsWithMoreThanAFewRdateOnsetsAYear) {
    // RDATE onsets count with the rules' onsets: an element may have as many in one year
    // as its rules may give. The dates are written one per line and as one list.
    const auto dates = [](int years, int perYear, bool oneLine) {
        std::string text;
        for (int year = 0; year < years; ++year) {
            for (int n = 0; n < perYear; ++n) {
                char value[32];
                // For year 0 and n 0 this gives 19000101T020000.
                std::snprintf(value, sizeof value, "%04d%02d01T020000", 1900 + year, 1 + n % 12);
                // With oneLine every date joins one comma list after a single RDATE:, otherwise
                // each date is its own RDATE line ending in CRLF.
                text += oneLine ? (text.empty() ? "RDATE:" : ",") + std::string(value)
                                : "RDATE:" + std::string(value) + "\r\n";
            }
        }
        // The single list still needs its closing CRLF.
        return oneLine ? text + "\r\n" : text;
    };
    const struct {
        int years;
        int perYear;
        const char* rule;
        bool oneLine;
        bool taken;
    } cases[] = {
        {600, 2, "", false, true},   // two onsets a year for 600 years
        {1, 12, "", true, true},     // a month each
        {1, 13, "", false, false},   // one too many in 1900
        {1, 2000, "", true, false},  // the hostile list
        {1, 11, "FREQ=YEARLY", false, true},
        {1, 12, "FREQ=YEARLY", false, false},
    };
    for (const auto& c : cases) {
        std::string text =
            zoneCalendar("r", {{"STANDARD", "18000101T000000", "+0100", "A", ""},
                               {"DAYLIGHT", "18000101T000000", "+0200", "B", c.rule}});
        const std::string end = "END:DAYLIGHT\r\n";
        // The dates go just before END:DAYLIGHT, so they belong to the DAYLIGHT element.
        text.insert(text.find(end), dates(c.years, c.perYear, c.oneLine));
        auto calendar = readCalendar(text);
        CICalendarVTimezone* zone = calendar->getVTimezone("r");
        ASSERT_NE(nullptr, zone) << c.years << " " << c.perYear;
        // The count per year decides, not the total: 1200 dates over 600 years are kept, 13 in
        // 1900 are refused even though the thirteenth repeats 1 January, and with FREQ=YEARLY
        // adding one onset a year, 11 dates (12 in all) pass while 12 (13 in all) do not.
        EXPECT_EQ(c.taken ? 2u : 1u, zone->getSubComponents().size())
            << c.years << " " << c.perYear;
    }
    // The onsets of an element taken answer as its rules' would: daylight time from each
    // date on, standard time from each of the other element's dates on.
    std::string text = zoneCalendar("s", {{"STANDARD", "18000101T000000", "+0100", "A", ""},
                                          {"DAYLIGHT", "18000101T000000", "+0200", "B", ""}});
    text.insert(text.find("END:STANDARD"), "RDATE:20231029T030000,20241027T030000\r\n");
    text.insert(text.find("END:DAYLIGHT"), "RDATE:20230326T020000,20240331T020000\r\n");
    auto calendar = readCalendar(text);
    CICalendarVTimezone* zone = calendar->getVTimezone("s");
    ASSERT_NE(nullptr, zone);
    // 1 March 2024 follows the 29 October 2023 standard onset, so +0100.
    EXPECT_EQ(3600, zone->getOffsetSeconds(at("20240301T120000")));
    // 1 July 2024 follows the 31 March daylight onset, so +0200.
    EXPECT_EQ(7200, zone->getOffsetSeconds(at("20240701T120000")));
    // 1 December 2024 follows the 27 October standard onset, so +0100 again.
    EXPECT_EQ(3600, zone->getOffsetSeconds(at("20241201T120000")));
}

TEST(CICalendarVTimezoneTest, OnsetsAroundTheTimesAskedForOfRulesFromLongAgo) {
    // Daylight time every hundred years from 993, standard time by a rule that never
    // gives an onset after its start and by a rule that ended in 1500.
    auto calendar = readCalendar(zoneCalendar(
        "c", {{"STANDARD", "09931031T020000", "+0100", "S", "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30"},
              {"DAYLIGHT", "09930328T020000", "+0200", "D",
               "FREQ=YEARLY;INTERVAL=100;BYMONTH=3;BYDAY=-1SU"},
              {"STANDARD", "10001001T000000", "+0000", "E",
               "FREQ=YEARLY;UNTIL=15000101T000000;BYMONTH=10;BYMONTHDAY=1"}}));
    CICalendarVTimezone* zone = calendar->getVTimezone("c");
    ASSERT_NE(nullptr, zone);
    // All three elements are kept: S gives no onset after its start, since no February has a 30th;
    // D gives one each hundred years and E one a year.
    ASSERT_EQ(3u, zone->getSubComponents().size());
    const struct {
        const char* when;
        const char* descriptor;
    } cases[] = {
        // From 1000 the standard element in force is the later one, E: its latest onset
        // is 1 October 1499, daylight's 28 March 1993 (and each hundred years before).
        {"20240701T120000", "(D)"},
        {"19930301T120000", "(D)"},
        {"14991001T120000", "(E)"},
        {"14990901T120000", "(E)"},
        {"14930401T120000", "(D)"},
        {"25000101T000000", "(D)"},
        {"99991231T000000", "(D)"},
        // Before 1000, S: its own start is its only onset.
        {"09960601T000000", "(S)"},
        {"09930601T000000", "(D)"},
        {"09930101T000000", ""},
        {"20240701T120000", "(D)"},
    };
    // In 1499 E's 1 October 1498 and 1499 onsets are later than D's 1493 one; in 2500 and 9999 D's
    // 2493 and 9993 onsets win. In 996, S's 31 October 993 is later than D's 28 March 993; on 1
    // January 993 nothing has started. 2024 is asked again after times far before and after it,
    // and must give the same answer.
    for (const auto& c : cases) {
        EXPECT_EQ(c.descriptor, zone->getDescriptor(at(c.when))) << c.when;
    }
}

TEST(CICalendarVTimezoneTest, ListsZonesByOffset) {
    auto calendar =
        readCalendar(zoneCalendar("c", {{"STANDARD", "19700101T000000", "+0900", "", ""}}) +
                     zoneCalendar("b", {{"STANDARD", "19700101T000000", "-0500", "", ""}}) +
                     zoneCalendar("a", {{"STANDARD", "19700101T000000", "+0900", "", ""}}));
    std::vector<std::string> tzids{"first"};
    calendar->getTimezoneIdsByOffset(tzids);
    // The call appends after the existing "first"; zones come by offset from -0500 up, and the two
    // at +0900 by TZID, a before c, not in the order they were read.
    EXPECT_EQ((std::vector<std::string>{"first", "b", "a", "c"}), tzids);
}

TEST(CICalendarVTimezoneTest, NamedZonesConvertOnceTheirDefinitionWasRead) {
    iCal::CICalendarDateTime summer = at("20060701T120000");
    summer.timezone.tzid = "Converted/Eastern";
    iCal::CICalendarDateTime winter = at("20061201T120000");
    winter.timezone.tzid = "Converted/Eastern";
    // Before any calendar defining Converted/Eastern is read, the named zone answers 0 and an
    // empty descriptor.
    EXPECT_EQ(0, summer.timezone.getOffsetSeconds(summer));
    EXPECT_EQ("", summer.timezone.getDescriptor(summer));
    EXPECT_EQ(1u, CICalendar::getTimezoneCalendar().getCalendarRef());

    { auto calendar = readCalendar(QmsyTest::usEasternCalendar("Converted/Eastern")); }
    // The definition stays in the time-zone calendar after its calendar went.
    iCal::CICalendarDateTime utc = summer;
    // 12:00 EDT plus 4 hours gives 16:00Z.
    utc.adjustToUtc();
    EXPECT_EQ("20060701T160000Z", utc.toText());
    utc = winter;
    // 12:00 EST plus 5 hours gives 17:00Z.
    utc.adjustToUtc();
    EXPECT_EQ("20061201T170000Z", utc.toText());
    EXPECT_EQ("(EDT)", summer.timezone.getDescriptor(summer));
    iCal::CICalendarDateTime lower = summer;
    // TZIDs are matched with case: the lower-case name finds nothing and answers 0.
    lower.timezone.tzid = "converted/eastern";
    EXPECT_EQ(0, lower.timezone.getOffsetSeconds(lower));

    // The definition held first stays.
    auto other = readCalendar(
        zoneCalendar("Converted/Eastern", {{"STANDARD", "19700101T000000", "+0900", "", ""}}));
    // The named zone still answers the first definition's EDT, not the newly read +0900.
    EXPECT_EQ(-14400, summer.timezone.getOffsetSeconds(summer));
    // Asked through the calendar that holds it, the second definition answers its own +0900, 32400
    // seconds.
    EXPECT_EQ(32400, other->getTimezoneOffsetSeconds("Converted/Eastern", summer));
}

}  // namespace
