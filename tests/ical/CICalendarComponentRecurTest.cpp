// Recurring components: timing from properties and setters, keys and ranges, overrides linked to
// their masters, and the expansion into instances.
#include "ical/CICalendarComponentRecur.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "ical/CICalendarVEvent.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/InstanceTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarComponentRecur;
using iCal::CICalendarDateTime;
using iCal::CICalendarDuration;
using iCal::CICalendarVEvent;
using QmsyTest::at;
using QmsyTest::eventFrom;
using QmsyTest::eventInstances;
using QmsyTest::propertyText;
using QmsyTest::range;
using QmsyTest::storeEvent;

// The text is parsed without checking for success; every call here passes valid text.
CICalendarDuration duration(const std::string& text) {
    CICalendarDuration result;
    result.parse(text);
    return result;
}

// Each case checks how getEnd is derived: from DTEND, from DTSTART plus DURATION, or from the
// start itself when neither exists.
TEST(CICalendarComponentRecurTest, EndFromDtendDurationOrStart) {
    const struct {
        const char* start;
        const char* end;
        const char* expectedEnd;
        bool hasEnd;
        bool fromDuration;
    } cases[] = {
        {"DTSTART:20240110T090000", "DTEND:20240110T103000", "20240110T103000", true, false},
        {"DTSTART:20240110T090000", "DURATION:PT2H", "20240110T110000", false, true},
        {"DTSTART:20240110T090000", "X-NONE:x", "20240110T090000", false, false},
        {"DTSTART;VALUE=DATE:20240110", "X-NONE:x", "20240110", false, false},
        // An end before a timed start: midnight after the start's day.
        {"DTSTART:20240110T090000", "DTEND:20240109T100000", "20240111T000000", true, false},
        {"DTSTART;VALUE=DATE:20240110", "DTEND;VALUE=DATE:20240108", "20240111", true, true},
        {"DTSTART:20240110T090000Z", "DURATION:-PT1H", "20240111T000000Z", false, false},
    };
    // A date-only start with no end reports its own date, 20240110, as the end. A timed start
    // reports its own time.
    for (const auto& c : cases) {
        auto event = eventFrom(0, {"UID:e", c.start, c.end});
        EXPECT_TRUE(event->hasStart()) << c.end;
        // The bad-end cases show the fallback. A DTEND before a timed start, or a negative
        // DURATION, gives midnight after the start's day (20240111T000000). A date-only DTEND
        // before the start gives the next day, 20240111.
        EXPECT_EQ(c.expectedEnd, event->getEnd().toText()) << c.start << " " << c.end;
        // hasEnd is true only when a DTEND property exists. A DURATION-derived end does not count.
        EXPECT_EQ(c.hasEnd, event->hasEnd()) << c.end;
        // isEndFromDuration is true for a valid DURATION and also for the date-only start with an
        // earlier DTEND. It is false for the negative DURATION.
        EXPECT_EQ(c.fromDuration, event->isEndFromDuration()) << c.start << " " << c.end;
    }
}

TEST(CICalendarComponentRecurTest, KeysAndRangeFlags) {
    const struct {
        const char* recurrenceId;
        const char* key;
        bool future;
        bool prior;
    } cases[] = {
        {"X-NONE:x", "u:abc", false, false},
        {"RECURRENCE-ID:20240115T090000Z", "r:abc20240115T090000Z", false, false},
        {"RECURRENCE-ID;VALUE=DATE:20240115", "r:abc20240115", false, false},
        {"RECURRENCE-ID;RANGE=THISANDFUTURE:20240115T090000", "r:abc20240115T090000", true, false},
        {"RECURRENCE-ID;RANGE=THISANDPRIOR:20240115T090000", "r:abc20240115T090000", false, true},
        {"RECURRENCE-ID;RANGE=thisandfuture:20240115T090000", "r:abc20240115T090000", false, false},
    };
    // The lower-case RANGE value sets neither flag, so the parameter value is matched exactly.
    for (const auto& c : cases) {
        auto event = eventFrom(0, {"UID:abc", "DTSTART:20240115T100000", c.recurrenceId});
        // A date-only RECURRENCE-ID puts its date text, 20240115, into the key.
        EXPECT_EQ(c.key, event->getMapKey()) << c.recurrenceId;
        EXPECT_EQ("u:abc", event->getMasterKey());
        // isMaster holds only when there is no RECURRENCE-ID, which is exactly when the key starts
        // with 'u'. getMasterKey is "u:" + UID either way.
        EXPECT_EQ(c.key[0] == 'u', event->isMaster()) << c.recurrenceId;
        EXPECT_EQ(c.future, event->isRangeThisAndFuture()) << c.recurrenceId;
        EXPECT_EQ(c.prior, event->isRangeThisAndPrior()) << c.recurrenceId;
    }
    auto event = eventFrom(0, {"UID:abc", "RECURRENCE-ID:20240115T090000"});
    // initUID rebuilds the key with the new UID while keeping the RECURRENCE-ID part.
    event->initUID("new");
    EXPECT_EQ("r:new20240115T090000", event->getMapKey());
}

TEST(CICalendarComponentRecurTest, TimingSettersRewriteTheirProperties) {
    // The DURATION rule of setStartDuration: a date-only start with no weeks and at
    // most one day writes none, whatever its time part.
    const struct {
        const char* start;
        const char* duration;
        const char* end;
        bool durationWritten;
    } cases[] = {
        {"20240110", "P1D", "20240111", false},
        {"20240110", "PT5H", "20240110", false},
        {"20240110", "P1DT5H", "20240111", false},
        {"20240110", "P2D", "20240112", true},
        {"20240110", "P1W", "20240117", true},
        {"20240110T090000", "PT30M", "20240110T093000", true},
    };
    // Every case starts with DTSTART, DTEND and DUE present, so the checks show what
    // setStartDuration removes and what it writes.
    for (const auto& c : cases) {
        auto event = eventFrom(0, {"UID:e", "DTSTART:20000101T000000", "DTEND:20000102T000000",
                                   "DUE:20000103T000000"});
        // For a date-only start the time part of the duration is dropped. PT5H leaves the end at
        // 20240110, and P1DT5H ends on 20240111 like P1D.
        event->setStartDuration(at(c.start), duration(c.duration));
        EXPECT_EQ(c.end, event->getEnd().toText()) << c.start << " " << c.duration;
        EXPECT_TRUE(event->hasStart());
        EXPECT_FALSE(event->hasEnd());
        EXPECT_TRUE(event->isEndFromDuration());
        // DTEND and DUE are removed and exactly one DTSTART remains. isEndFromDuration is true
        // even when no DURATION property was written.
        EXPECT_FALSE(event->hasProperty("DTEND"));
        EXPECT_FALSE(event->hasProperty("DUE"));
        EXPECT_EQ(1u, event->countProperty("DTSTART"));
        EXPECT_EQ(c.durationWritten, event->hasProperty("DURATION"))
            << c.start << " " << c.duration;
    }

    auto event = eventFrom(0, {"UID:e", "DURATION:PT1H"});
    // The end is one day and one hour before the start. The old DURATION is removed.
    event->setStartEnd(at("20240110T090000"), at("20240109T080000"));
    // getEnd falls back to midnight after the start's day, yet the next check shows DTEND written
    // as given.
    EXPECT_EQ("20240111T000000", event->getEnd().toText());
    EXPECT_EQ("DTEND:20240109T080000\r\nDTSTART:20240110T090000\r\nUID:e\r\n",
              propertyText(*event));

    // setDue drops DTSTART and DTEND and writes only DUE. getStart then reports the due time while
    // hasStart is false.
    event->setDue(at("20240120T170000Z"));
    EXPECT_FALSE(event->hasStart());
    EXPECT_TRUE(event->hasEnd());
    EXPECT_EQ("20240120T170000Z", event->getStart().toText());
    EXPECT_EQ("DUE:20240120T170000Z\r\nUID:e\r\n", propertyText(*event));

    // The fixed clock pins "today" for the fallback start.
    QmsyTest::FixedClock clock("20240301T120000Z");
    // clearTiming removes every timing property. getStart falls back to today's date, and getEnd
    // is date-only.
    event->clearTiming();
    EXPECT_FALSE(event->hasStart());
    EXPECT_FALSE(event->hasEnd());
    EXPECT_EQ(iCal::CICalendarClock::today().toText(), event->getStart().toText());
    EXPECT_TRUE(event->getEnd().dateOnly);
    EXPECT_EQ("UID:e\r\n", propertyText(*event));
}

TEST(CICalendarComponentRecurTest, TextSettersAndTransparency) {
    auto event = eventFrom(0, {"UID:e", "SUMMARY:old", "TRANSP:OPAQUE", "LOCATION:Room"});
    EXPECT_EQ("old", event->getSummary());
    EXPECT_FALSE(event->isTransparent());
    EXPECT_EQ("Room", event->getLocation());
    EXPECT_EQ("", event->getDescription());
    // An empty summary removes SUMMARY instead of writing an empty value.
    event->setSummary("");
    event->setTransparent(true);
    // The empty location removes LOCATION, and the comma in the description is written escaped as
    // "\,".
    event->setDescriptionAndLocation("Notes, more", "");
    EXPECT_EQ("", event->getSummary());
    EXPECT_TRUE(event->isTransparent());
    // TRANSP:OPAQUE was replaced by TRANSP:TRANSPARENT.
    EXPECT_EQ("DESCRIPTION:Notes\\, more\r\nTRANSP:TRANSPARENT\r\nUID:e\r\n", propertyText(*event));
    event->setTransparent(false);
    // Setting opaque removes TRANSP instead of writing OPAQUE.
    EXPECT_FALSE(event->hasProperty("TRANSP"));
}

TEST(CICalendarComponentRecurTest, PeriodTestIsHalfOpen) {
    // The event covers 09:00 up to 10:00, and the cases probe both edges of that span.
    auto event = eventFrom(0, {"UID:e", "DTSTART:20240110T090000", "DTEND:20240110T100000"});
    const struct {
        const char* start;
        const char* end;
        bool in;
    } cases[] = {
        {"20240110T100000", "20240110T120000", false},  // starts at the end
        {"20240110T070000", "20240110T090000", false},  // ends at the start
        {"20240110T095959", "20240110T120000", true},
        {"20240110T070000", "20240110T090001", true},
        // A date-only side compares by date alone: the end's day is not after the 10th.
        {"20240110", "20240111", false},
        {"20240109", "20240111", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, event->isInPeriod(range(c.start, c.end))) << c.start << " " << c.end;
    }
    auto daily = eventFrom(0, {"UID:d", "DTSTART:20240110T090000", "DTEND:20240110T100000",
                               "RRULE:FREQ=DAILY;COUNT=3"});
    // COUNT=3 gives instances on the 10th, 11th and 12th, each 09:00–10:00.
    EXPECT_TRUE(daily->isRecurring());
    // A one-second range at 09:00 on the 12th finds the third instance.
    EXPECT_TRUE(daily->isInPeriod(range("20240112T090000", "20240112T090001")));
    // A range starting one second later returns false, even though that instance lasts until
    // 10:00.
    EXPECT_FALSE(daily->isInPeriod(range("20240112T090001", "20240113T090000")));
}

TEST(CICalendarComponentRecurTest, RecurrenceSetWrittenExcludedAndCut) {
    auto event = eventFrom(0, {"UID:e", "DTSTART:20240101T090000", "DTEND:20240101T100000",
                               "RRULE:FREQ=DAILY;COUNT=5"});
    // Excluding one instance of a recurring event writes a single EXDATE property.
    event->excludeInstance(at("20240103T090000"));
    EXPECT_EQ(1u, event->countProperty("EXDATE"));
    // The describe helper prints start/end then the summary, which is empty here, hence the
    // trailing space.
    EXPECT_EQ(std::vector<std::string>(
                  {"20240101T090000/20240101T100000 ", "20240102T090000/20240102T100000 ",
                   "20240104T090000/20240104T100000 ", "20240105T090000/20240105T100000 "}),
              QmsyTest::describe([&] {
                  CICalendarComponentRecur::Instances list;
                  event->expandPeriod(range("20240101", "20240201"), list);
                  return list;
              }()));

    // Cutting at the 4th keeps only earlier instances. With the 3rd already excluded, only the 1st
    // and 2nd remain.
    event->excludeFutureInstances(at("20240104T090000"));
    CICalendarComponentRecur::Instances list;
    event->expandPeriod(range("20240101", "20240201"), list);
    EXPECT_EQ(2u, list.size());
    // What is written reads back as the same set.
    auto reread = eventFrom(0, {"UID:e", "DTSTART:20240101T090000"});
    for (const auto& entry : event->getProperties()) {
        if (entry.first == "RRULE" || entry.first == "EXDATE") {
            reread->addProperty(entry.second);
        }
    }
    reread->finalise();
    EXPECT_TRUE(reread->getRecurrenceSet()->equals(*event->getRecurrenceSet()));

    iCal::CICalendarRecurrenceSet set;
    set.dates.push_back(at("20240301T090000"));
    set.exclusionDates.push_back(at("20240302T090000"));
    set.periods.emplace_back(at("20240303T090000"), at("20240303T100000"));
    // The new set has no rules, so RRULE is removed. The written properties hold one EXDATE and
    // one RDATE, taken from dates.
    event->setRecurrenceSet(set);
    EXPECT_EQ(
        "DTEND:20240101T100000\r\nDTSTART:20240101T090000\r\nEXDATE:20240302T090000\r\n"
        "RDATE:20240301T090000\r\nUID:e\r\n",
        propertyText(*event));
    // Passing the component's own set back in must not duplicate its entries: dates stays at one.
    event->setRecurrenceSet(*event->getRecurrenceSet());
    EXPECT_EQ(1u, event->getRecurrenceSet()->dates.size());

    auto single = eventFrom(0, {"UID:s", "DTSTART:20240101T090000"});
    // On a component that does not recur, both exclusions are ignored. No recurrence set is
    // created and no EXDATE is written.
    single->excludeInstance(at("20240101T090000"));
    single->excludeFutureInstances(at("20240101T090000"));
    EXPECT_EQ(nullptr, single->getRecurrenceSet());
    EXPECT_FALSE(single->hasProperty("EXDATE"));
}

TEST(CICalendarComponentRecurTest, FinalisingAgainRebuildsTheSet) {
    CICalendar calendar;
    CICalendarVEvent* master = storeEvent(calendar, {"UID:m", "DTSTART:20240101T090000",
                                                     "RRULE:FREQ=DAILY", "RDATE:20240301T090000"});
    // Finalising a second time rebuilds the set, so the rule and the date each appear once rather
    // than twice.
    master->finalise();
    EXPECT_EQ(1u, master->getRecurrenceSet()->rules.size());
    EXPECT_EQ(1u, master->getRecurrenceSet()->dates.size());

    // An override with an EXDATE of its own takes the RRULE it lacks from its master,
    // once, however often it is finalised.
    CICalendarVEvent* override =
        storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240105T090000", "EXDATE:20240106T090000"});
    override->finalise();
    ASSERT_EQ(master, override->getMaster());
    EXPECT_EQ(1u, override->getRecurrenceSet()->rules.size());
    // Besides the RRULE, the override's set holds the master's single RDATE, not a copy per
    // finalise.
    EXPECT_EQ(1u, override->getRecurrenceSet()->dates.size());
    EXPECT_EQ(1u, override->getRecurrenceSet()->exclusionDates.size());
}

TEST(CICalendarComponentRecurTest, OverridesTakeWhatTheyLackFromTheirMaster) {
    CICalendar calendar;
    // Stored before their master: linked when it arrives.
    CICalendarVEvent* bare = storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240108T090000"});
    CICalendarVEvent* withDuration =
        storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240115T090000", "DURATION:PT15M"});
    CICalendarVEvent* withEnd =
        storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240122T090000", "DTEND:20240122T120000"});
    CICalendarVEvent* moved = storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240129T090000",
                                                    "DTSTART:20240129T140000", "DURATION:PT3H"});
    // Before the master arrives, the bare override is its own master.
    EXPECT_EQ(bare, bare->getMaster());
    CICalendarVEvent* master = storeEvent(
        calendar, {"UID:m", "SUMMARY:weekly", "LOCATION:Room 1", "DTSTART:20240101T090000",
                   "DTEND:20240101T103000", "RRULE:FREQ=WEEKLY;COUNT=4"});
    EXPECT_EQ(master, bare->getMaster());
    EXPECT_EQ("weekly", bare->getSummary());
    EXPECT_EQ("Room 1", bare->getLocation());
    EXPECT_EQ("20240108T090000", bare->getStart().toText());
    // The bare override starts at its RECURRENCE-ID and takes the master's length of 1h30: 09:00 +
    // 1:30 = 10:30.
    EXPECT_EQ("20240108T103000", bare->getEnd().toText());
    EXPECT_EQ("20240115T090000", withDuration->getStart().toText());
    // Its own DURATION decides the end: 09:00 + 15 minutes = 09:15.
    EXPECT_EQ("20240115T091500", withDuration->getEnd().toText());
    EXPECT_EQ("20240122T090000", withEnd->getStart().toText());
    // Its own DTEND of 12:00 is used as is.
    EXPECT_EQ("20240122T120000", withEnd->getEnd().toText());
    // Its own DURATION, not the master's DTEND.
    EXPECT_EQ("20240129T170000", moved->getEnd().toText());
    EXPECT_TRUE(moved->isEndFromDuration());

    // A copy of an override keeps its master; a copy of a master is its own.
    std::unique_ptr<iCal::CICalendarComponent> overrideCopy = bare->clone();
    // The override's clone still points at the stored master.
    EXPECT_EQ(master, static_cast<CICalendarComponentRecur&>(*overrideCopy).getMaster());
    std::unique_ptr<iCal::CICalendarComponent> masterCopy = master->clone();
    auto& copy = static_cast<CICalendarComponentRecur&>(*masterCopy);
    EXPECT_EQ(&copy, copy.getMaster());
    EXPECT_TRUE(copy.isRecurring());
    // The master's clone links to itself and has its own recurrence set rather than sharing the
    // original's.
    EXPECT_NE(master->getRecurrenceSet(), copy.getRecurrenceSet());
}

TEST(CICalendarComponentRecurTest, MasterWithPlainFutureAndPriorOverrides) {
    CICalendar calendar;
    storeEvent(calendar, {"UID:w", "SUMMARY:M", "DTSTART:20240101T090000", "DTEND:20240101T103000",
                          "RRULE:FREQ=WEEKLY;COUNT=10"});
    storeEvent(calendar, {"UID:w", "SUMMARY:P", "RECURRENCE-ID;RANGE=THISANDPRIOR:20240108T090000",
                          "DTSTART:20240108T080000", "DTEND:20240108T083000"});
    storeEvent(calendar, {"UID:w", "SUMMARY:O", "RECURRENCE-ID:20240115T090000",
                          "DTSTART:20240115T110000", "DTEND:20240115T123000"});
    storeEvent(calendar, {"UID:w", "SUMMARY:F", "RECURRENCE-ID;RANGE=THISANDFUTURE:20240205T090000",
                          "DTSTART:20240205T140000", "DTEND:20240205T150000"});
    // Weekly COUNT=10 from 1 January runs to 4 March. P applies its times and its 30-minute length
    // to every instance up to and including its own date. F shifts instances from 5 February on to
    // 14:00–15:00. O replaces only 15 January.
    EXPECT_EQ(std::vector<std::string>({
                  "20240101T080000/20240101T083000 P",  // before the prior override's start
                  "20240108T080000/20240108T083000 P",
                  "20240115T110000/20240115T123000 O",
                  "20240122T090000/20240122T103000 M",
                  "20240129T090000/20240129T103000 M",
                  "20240205T140000/20240205T150000 F",
                  "20240212T140000/20240212T150000 F",  // after the future override's start
                  "20240219T140000/20240219T150000 F",
                  "20240226T140000/20240226T150000 F",
                  "20240304T140000/20240304T150000 F",
              }),
              eventInstances(calendar, range("20240101", "20240401")));
    // A range that holds no override's own instance still applies them.
    EXPECT_EQ(std::vector<std::string>({"20240101T080000/20240101T083000 P"}),
              eventInstances(calendar, range("20240101", "20240102")));
    // An instance after F's own date still takes F's shift in a range that excludes 5 February.
    EXPECT_EQ(std::vector<std::string>({"20240212T140000/20240212T150000 F"}),
              eventInstances(calendar, range("20240212", "20240213")));
}

TEST(CICalendarComponentRecurTest, TheLatestPriorOverrideWins) {
    CICalendar calendar;
    storeEvent(calendar, {"UID:w", "SUMMARY:M", "DTSTART:20240101T090000", "DTEND:20240101T100000",
                          "RRULE:FREQ=DAILY;COUNT=6"});
    storeEvent(calendar,
               {"UID:w", "SUMMARY:Late", "RECURRENCE-ID;RANGE=THISANDPRIOR:20240105T090000",
                "DTSTART:20240105T070000", "DTEND:20240105T071000"});
    // Early is stored after Late but has the earlier RECURRENCE-ID.
    storeEvent(calendar,
               {"UID:w", "SUMMARY:Early", "RECURRENCE-ID;RANGE=THISANDPRIOR:20240103T090000",
                "DTSTART:20240103T070000", "DTEND:20240103T071000"});
    // Early replaces only its own 3 January instance. Late, with the later RECURRENCE-ID, covers
    // the 1st, 2nd, 4th and 5th whatever the storage order. The 6th is after both and stays the
    // master's.
    EXPECT_EQ(std::vector<std::string>({
                  "20240101T070000/20240101T071000 Late",
                  "20240102T070000/20240102T071000 Late",
                  "20240103T070000/20240103T071000 Early",
                  "20240104T070000/20240104T071000 Late",
                  "20240105T070000/20240105T071000 Late",
                  "20240106T090000/20240106T100000 M",
              }),
              eventInstances(calendar, range("20240101", "20240201")));
}

TEST(CICalendarComponentRecurTest, OrderingsOfComponents) {
    auto allDay = eventFrom(0, {"UID:a", "DTSTART;VALUE=DATE:20240110"});
    auto early = eventFrom(0, {"UID:b", "DTSTART:20240110T150000", "DTEND:20240110T160000",
                               "DTSTAMP:20240101T000000Z"});
    auto longer = eventFrom(0, {"UID:c", "DTSTART:20240110T150000", "DTEND:20240110T170000",
                                "DTSTAMP:20240102T000000Z"});
    auto laterStamp = eventFrom(0, {"UID:d", "DTSTART:20240110T150000", "DTEND:20240110T160000",
                                    "DTSTAMP:20240103T000000Z"});
    auto nextDay = eventFrom(0, {"UID:e", "DTSTART;VALUE=DATE:20240111"});
    // By start: the all-day component and the timed one start together (by date alone).
    EXPECT_TRUE(CICalendarComponentRecur::lessByStart(allDay.get(), early.get()));
    EXPECT_FALSE(CICalendarComponentRecur::lessByStart(early.get(), allDay.get()));
    // The 11th all-day component starts after the 10th 15:00 one.
    EXPECT_FALSE(CICalendarComponentRecur::lessByStart(nextDay.get(), early.get()));
    // For display: all-day first whatever the date, the longer first, the earlier stamp first.
    EXPECT_TRUE(CICalendarComponentRecur::lessForDisplay(nextDay.get(), early.get()));
    EXPECT_FALSE(CICalendarComponentRecur::lessForDisplay(early.get(), nextDay.get()));
    EXPECT_TRUE(CICalendarComponentRecur::lessForDisplay(allDay.get(), nextDay.get()));
    // Longer and early share a start; longer ends at 17:00 against 16:00, so it comes first.
    EXPECT_TRUE(CICalendarComponentRecur::lessForDisplay(longer.get(), early.get()));
    // Identical spans are ordered by DTSTAMP: 20240101 before 20240103.
    EXPECT_TRUE(CICalendarComponentRecur::lessForDisplay(early.get(), laterStamp.get()));
    EXPECT_FALSE(CICalendarComponentRecur::lessForDisplay(laterStamp.get(), early.get()));
}

}  // namespace
