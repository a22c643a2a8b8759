// Free/busy: reading VFREEBUSY timing and busy lists, the timing setters, and the resolution of
// overlapping busy time.
#include "ical/CICalendarVFreeBusy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendarBusyEntry;
using iCal::CICalendarBusyList;
using iCal::CICalendarVFreeBusy;
using QmsyTest::at;
using QmsyTest::componentFrom;
using QmsyTest::propertyText;

// Short names for the table below. The expected texts print T as 1, U as 2 and B as 3, and the
// higher number wins an overlap.
constexpr int T = CICalendarBusyEntry::BUSY_TENTATIVE;
constexpr int U = CICalendarBusyEntry::BUSY_UNAVAILABLE;
constexpr int B = CICalendarBusyEntry::BUSY;

// Every entry falls on 20240105, so callers pass only hhmmss; for example, entry(B, "090000",
// "100000") is busy from 09:00 to 10:00.
CICalendarBusyEntry entry(int type, const char* from, const char* to) {
    return CICalendarBusyEntry{
        type, QmsyTest::range(std::string("20240105T") + from, std::string("20240105T") + to)};
}

// "type hhmmss-hhmmss" per entry, joined by spaces.
std::string describe(const CICalendarBusyList& list) {
    std::string text;
    for (const CICalendarBusyEntry& e : list) {
        // substr(9) drops the nine-character "20240105T" prefix and leaves hhmmss.
        text += (text.empty() ? "" : " ") + std::to_string(e.busyType) + " " +
                e.period.start.toText().substr(9) + "-" + e.period.end.toText().substr(9);
    }
    return text;
}

// Same-type overlaps merge, while same-type entries that only touch stay separate (10-11 and 9-10
// give two entries). A higher type cuts a lower one, so T 9-12 with B 10-11 leaves T 9-10, B 10-11
// and T 11-12. A lower entry that the higher one fully covers disappears.
TEST(CICalendarVFreeBusyTest, NormalisesOverlapsByBusyType) {
    const struct {
        CICalendarBusyList list;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{entry(B, "090000", "100000"), entry(B, "093000", "110000")}, "3 090000-110000"},
        {{entry(B, "100000", "110000"), entry(B, "090000", "100000")},
         "3 090000-100000 3 100000-110000"},
        {{entry(B, "090000", "120000"), entry(T, "100000", "110000")}, "3 090000-120000"},
        {{entry(B, "090000", "100000"), entry(T, "093000", "110000")},
         "3 090000-100000 1 100000-110000"},
        {{entry(T, "090000", "120000"), entry(B, "100000", "110000")},
         "1 090000-100000 3 100000-110000 1 110000-120000"},
        {{entry(T, "090000", "100000"), entry(B, "090000", "110000")}, "3 090000-110000"},
        {{entry(U, "090000", "120000"), entry(B, "090000", "100000")},
         "3 090000-100000 2 100000-120000"},
        // Cuts and insertions keep the list ordered, so later entries still meet them.
        {{entry(T, "090000", "120000"), entry(B, "100000", "110000"), entry(U, "103000", "104500")},
         "1 090000-100000 3 100000-110000 1 110000-120000"},
        {{entry(B, "090000", "100000"), entry(T, "093000", "120000"), entry(U, "095000", "103000")},
         "3 090000-100000 2 100000-103000 1 103000-120000"},
        // An entry that ends before it starts covers no time and goes (walked with the
        // others, a lower entry it cut would be cut by it again and again).
        {{entry(T, "090000", "120000"), entry(B, "110000", "100000")}, "1 090000-120000"},
        {{entry(U, "090000", "120000"), entry(B, "170000", "100000"), entry(B, "100000", "103000")},
         "2 090000-100000 3 100000-103000 2 103000-120000"},
        {{entry(B, "110000", "100000")}, ""},
    };
    for (const auto& c : cases) {
        // The copy keeps the input intact so the failure message can show it.
        CICalendarBusyList list = c.list;
        iCal::normalizeBusyList(list);
        EXPECT_EQ(c.expected, describe(list)) << describe(c.list);
    }
}

// Random lists: afterwards sorted, without overlaps, and at every point of time the highest
// busy type of the input.
TEST(CICalendarVFreeBusyTest, NormalisedListsKeepTheHighestTypeEverywhere) {
    // The fixed seed makes the 300 random lists the same on every run.
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        CICalendarBusyList list;
        // Each list has one to eight entries. Starts are quarter-hour slots 0-15 from 09:00, and
        // lengths are one to six quarters, so every entry lies between 09:00 and 14:15.
        const int count = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            const int from = static_cast<int>(random() % 16);
            const int to = from + 1 + static_cast<int>(random() % 6);
            char start[16];
            char end[16];
            // Slot numbers map to clock times; for example, from=6 gives hour 9+1 and minute 2*15,
            // which is 10:30.
            std::snprintf(start, sizeof start, "%02d%02d00", 9 + from / 4, (from % 4) * 15);
            std::snprintf(end, sizeof end, "%02d%02d00", 9 + to / 4, (to % 4) * 15);
            list.push_back(entry(1 + static_cast<int>(random() % 3), start, end));
        }
        CICalendarBusyList normalised = list;
        iCal::normalizeBusyList(normalised);
        // Each entry must end no later than the next one starts, which proves the list is both
        // sorted and free of overlaps.
        for (std::size_t i = 1; i < normalised.size(); ++i) {
            ASSERT_LE(normalised[i - 1].period.end.compare(normalised[i].period.start), 0)
                << describe(list) << " gave " << describe(normalised);
        }
        // There are 44 probes about every 7.5 minutes from 09:00 to 14:52. Integer division gives
        // minutes 0, 7, 15, 22 and so on, and the 30 seconds keep every probe off a quarter-hour
        // boundary.
        for (int slot = 0; slot < 22 * 2; ++slot) {
            char text[32];
            std::snprintf(text, sizeof text, "20240105T%02d%02d30", 9 + slot / 8,
                          (slot % 8) * 15 / 2);
            const iCal::CICalendarDateTime point = at(text);
            const auto highest = [&point](const CICalendarBusyList& entries) {
                int type = 0;
                for (const CICalendarBusyEntry& e : entries) {
                    // Periods are half-open, so a point counts only when start <= point < end; a
                    // result of 0 means free.
                    if (e.period.start.compare(point) <= 0 && e.period.end.compare(point) > 0) {
                        type = std::max(type, e.busyType);
                    }
                }
                return type;
            };
            ASSERT_EQ(highest(list), highest(normalised))
                << text << ": " << describe(list) << " gave " << describe(normalised);
        }
    }
}

// FBTYPE is matched regardless of case (busy-tentative reads as 1), and a line without FBTYPE
// reads as 3. FREE and unknown X- types leave no entry. One line can hold several periods,
// start/duration forms included (120000/PT1H becomes 12-13), and the result comes out sorted.
TEST(CICalendarVFreeBusyTest, ReadsTimingAndBusyList) {
    auto spanning = componentFrom<CICalendarVFreeBusy>(
        0, {"UID:a", "FREEBUSY;FBTYPE=busy-tentative:20240105T090000/20240105T100000",
            "FREEBUSY;FBTYPE=FREE:20240105T060000/20240105T070000",
            "FREEBUSY;FBTYPE=X-OTHER:20240105T060000/20240105T070000",
            "FREEBUSY:20240105T120000/PT1H,20240105T080000/20240105T083000,"
            "20240105T110000/20240105T113000"});
    EXPECT_FALSE(spanning->hasStart());
    CICalendarBusyList list;
    spanning->getBusyList(list);
    EXPECT_EQ("3 080000-083000 1 090000-100000 3 110000-113000 3 120000-130000", describe(list));
    // With no DTSTART, the busy period runs from the first busy start to the last busy end.
    EXPECT_EQ("20240105T080000", spanning->getBusyPeriod().start.toText());
    EXPECT_EQ("20240105T130000", spanning->getBusyPeriod().end.toText());
    std::vector<CICalendarVFreeBusy*> met;
    spanning->addIfOverlapping(QmsyTest::range("20240105T130000", "20240106"), met);
    // A range starting exactly at the 13:00 end does not overlap, but one starting a second
    // earlier does, so only one component is added.
    spanning->addIfOverlapping(QmsyTest::range("20240105T125959", "20240106"), met);
    EXPECT_EQ(1u, met.size());

    auto withDuration = componentFrom<CICalendarVFreeBusy>(
        0, {"DTSTART:20240105T070000", "DURATION:PT1H", "FREEBUSY:20240105T080000/PT2H"});
    EXPECT_TRUE(withDuration->isEndFromDuration());
    EXPECT_FALSE(withDuration->hasEnd());
    list.clear();
    // An entry that only partly overlaps the range is returned whole, not clipped to the range's
    // 09:30 start.
    withDuration->getBusyListInRange(QmsyTest::range("20240105T093000", "20240106"), list);
    EXPECT_EQ("3 080000-100000", describe(list));
    // The start comes from DTSTART at 07:00, but the end is 10:00 from the busy entry, which runs
    // past the DTSTART+PT1H end at 08:00.
    EXPECT_EQ("20240105T070000", withDuration->getBusyPeriod().start.toText());
    EXPECT_EQ("20240105T100000", withDuration->getBusyPeriod().end.toText());

    auto empty = componentFrom<CICalendarVFreeBusy>(0, {"DTSTART:20240105T070000"});
    list.clear();
    empty->getBusyListInRange(QmsyTest::range("19000101", "21000101"), list);
    EXPECT_TRUE(list.empty());
    // With no FREEBUSY lines, getBusyEntries gives null rather than an empty list.
    EXPECT_EQ(nullptr, empty->getBusyEntries());

    // These are fallback ends. A date start ends the next day and counts as coming from a
    // duration. A date-time start with no end, a zero duration, or a DTEND before DTSTART ends at
    // the following midnight and does not.
    const struct {
        std::initializer_list<const char*> lines;
        const char* end;
        bool fromDuration;
    } ends[] = {
        {{"DTSTART;VALUE=DATE:20240105"}, "20240106", true},
        {{"DTSTART:20240105T103000"}, "20240106T000000", false},
        {{"DTSTART:20240105T103000", "DURATION:PT0S"}, "20240106T000000", false},
        {{"DTSTART:20240105T103000", "DTEND:20240105T090000"}, "20240106T000000", false},
    };
    for (const auto& c : ends) {
        auto component = componentFrom<CICalendarVFreeBusy>(0, c.lines);
        EXPECT_EQ(c.end, component->getEnd().toText()) << *c.lines.begin();
        EXPECT_EQ(c.fromDuration, component->isEndFromDuration()) << *c.lines.begin();
    }
}

// A one-day duration on a date start writes no DURATION line, while two days writes P2D and moves
// the end to 20240107.
TEST(CICalendarVFreeBusyTest, TimingSettersWriteTheirProperties) {
    CICalendarVFreeBusy component(0);
    iCal::CICalendarDuration oneDay;
    oneDay.days = 1;
    iCal::CICalendarDuration twoDays;
    twoDays.days = 2;
    component.setStartDuration(at("20240105"), oneDay);
    EXPECT_EQ("DTSTART;VALUE=DATE:20240105\r\n", propertyText(component));
    component.setStartDuration(at("20240105"), twoDays);
    EXPECT_EQ("DTSTART;VALUE=DATE:20240105\r\nDURATION:P2D\r\n", propertyText(component));
    EXPECT_EQ("20240107", component.getEnd().toText());
    component.setStartEnd(at("20240105"), at("20240106"));
    // An end exactly one day after a date start drops DTEND.
    EXPECT_EQ("DTSTART;VALUE=DATE:20240105\r\n", propertyText(component));
    component.setStartEnd(at("20240105T100000"), at("20240105T090000"));
    // A DTEND earlier than DTSTART is still written, but getEnd ignores it and falls back to the
    // next midnight.
    EXPECT_EQ("DTEND:20240105T090000\r\nDTSTART:20240105T100000\r\n", propertyText(component));
    EXPECT_EQ("20240106T000000", component.getEnd().toText());
    // With the clock held at 20240301T120000Z, clearTiming removes every timing property, and
    // getStart then reports the clock's date, 20240301.
    QmsyTest::FixedClock clock("20240301T120000Z");
    component.clearTiming();
    EXPECT_EQ("", propertyText(component));
    EXPECT_FALSE(component.hasStart());
    EXPECT_EQ("20240301", component.getStart().toText());
}

}  // namespace
