// Component stores with recurring components: overrides linked to their masters whichever comes
// first, replacement by SEQUENCE, removal, and the change records of overrides.
#include "ical/CICalendarComponentDB.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentRecord.h"
#include "ical/CICalendarVEvent.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/InstanceTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarComponentDB;
using iCal::CICalendarComponentRecord;
using iCal::CICalendarComponentRecur;
using iCal::CICalendarDateTime;
using iCal::CICalendarVEvent;
using QmsyTest::at;
using QmsyTest::eventFrom;
using QmsyTest::storeEvent;

// An event read from the lines that carries an alarm telling `deleted` when it goes.
std::unique_ptr<CICalendarComponent> watchedEvent(const CICalendar& calendar,
                                                  std::initializer_list<const char*> lines,
                                                  bool* deleted) {
    // The test support builds an event from the property lines. Its calendar reference comes from
    // the calendar the store belongs to.
    std::unique_ptr<CICalendarComponent> event = eventFrom(calendar.getCalendarRef(), lines);
    std::unique_ptr<CICalendarComponent> alarm =
        std::make_unique<QmsyTest::TestAlarm>(calendar.getCalendarRef(), deleted);
    // Making the alarm a subcomponent ties it to the event, so `deleted` shows whether the store
    // destroyed that event.
    EXPECT_TRUE(event->addSubComponent(alarm));
    return event;
}

std::string idTexts(const std::vector<CICalendarDateTime>& ids) {
    return QmsyTest::texts(ids);
}

TEST(CICalendarComponentDBTest, OverridesLinkWhicheverComesFirst) {
    CICalendar calendar;
    CICalendarComponentDB& events = calendar.getComponentDB(CICalendar::VEVENT_STORE);

    bool firstDeleted = false;
    std::unique_ptr<CICalendarComponent> first = watchedEvent(
        calendar,
        {"UID:abc", "SEQUENCE:1", "RECURRENCE-ID:20240105T100000Z", "DTSTART:20240105T120000Z"},
        &firstDeleted);
    // The override arrives before any master with its UID, so it has nothing to link to yet.
    ASSERT_TRUE(events.addComponent(first));
    // Override keys are "r:" + UID + RECURRENCE-ID text, here "r:abc" + "20240105T100000Z".
    auto* override1 = static_cast<CICalendarVEvent*>(events.findComponent("r:abc20240105T100000Z"));
    ASSERT_NE(nullptr, override1);
    // With no master stored, an override is its own master.
    EXPECT_EQ(override1, override1->getMaster());
    std::vector<CICalendarDateTime> ids{at("19990101")};
    // For a known UID the vector's earlier contents are replaced: the seeded 19990101 is gone.
    events.getRecurrenceIds("abc", ids);
    EXPECT_EQ("20240105T100000Z", idTexts(ids));

    CICalendarVEvent* master =
        storeEvent(calendar, {"UID:abc", "DTSTART:20240101T100000Z", "DTEND:20240101T110000Z",
                              "RRULE:FREQ=DAILY;COUNT=10", "LOCATION:Hall"});
    // Masters are keyed "u:" + UID.
    EXPECT_EQ("u:abc", master->getMapKey());
    EXPECT_EQ(master, override1->getMaster());
    // Storing the master links the earlier override to it, and the override now reports the
    // master's LOCATION, which it lacks itself.
    EXPECT_EQ("Hall", override1->getLocation());
    EXPECT_EQ(override1, events.findOverride("abc", at("20240105T100000Z")));
    // The lookup compares the full date-time, so the floating 20240105T100000 does not match the
    // UTC RECURRENCE-ID.
    EXPECT_EQ(nullptr, events.findOverride("abc", at("20240105T100000")));

    // Read again with a higher SEQUENCE: the new override replaces the first (which
    // is deleted), is linked, and stays one override of one RECURRENCE-ID.
    std::unique_ptr<CICalendarComponent> sameSequence = eventFrom(
        calendar.getCalendarRef(), {"UID:abc", "SEQUENCE:1", "RECURRENCE-ID:20240105T100000Z"});
    // An equal SEQUENCE is rejected, and the caller's unique_ptr still owns the event afterwards.
    EXPECT_FALSE(events.addComponent(sameSequence));
    EXPECT_NE(nullptr, sameSequence);
    CICalendarVEvent* override2 = storeEvent(
        calendar, {"UID:abc", "SEQUENCE:2", "RECURRENCE-ID:20240105T100000Z", "SUMMARY:second"});
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(master, override2->getMaster());
    std::vector<CICalendarComponentRecur*> overrides{master};
    // getOverrides appends rather than replaces: the seeded master stays first and the single
    // override follows it.
    events.getOverrides("abc", overrides);
    EXPECT_EQ((std::vector<CICalendarComponentRecur*>{master, override2}), overrides);
    events.getRecurrenceIds("abc", ids);
    EXPECT_EQ("20240105T100000Z", idTexts(ids));

    // The removed override is no longer listed; its RECURRENCE-ID stays recorded,
    // so the master yields nothing for that date.
    std::unique_ptr<CICalendarComponent> removed = events.removeComponent(override2);
    EXPECT_EQ(override2, removed.get());
    overrides.clear();
    events.getOverrides("abc", overrides);
    EXPECT_TRUE(overrides.empty());
    events.getRecurrenceIds("abc", ids);
    EXPECT_EQ("20240105T100000Z", idTexts(ids));
    // DAILY COUNT=10 from 1 January gives ten dates. The still-recorded 5 January RECURRENCE-ID
    // suppresses one, leaving 9.
    EXPECT_EQ(9u,
              QmsyTest::eventInstances(calendar, QmsyTest::range("20240101", "20240201")).size());

    std::vector<CICalendarDateTime> untouched{at("20000101")};
    // For a UID the store has never seen, the vector is left exactly as it was.
    events.getRecurrenceIds("other", untouched);
    EXPECT_EQ("20000101", idTexts(untouched));
}

TEST(CICalendarComponentDBTest, OverridesNeverReferToAMasterThatLeft) {
    CICalendar calendar;
    CICalendarComponentDB& events = calendar.getComponentDB(CICalendar::VEVENT_STORE);
    bool oldDeleted = false;
    std::unique_ptr<CICalendarComponent> old =
        watchedEvent(calendar,
                     {"UID:m", "DTSTART:20240101T090000", "DTEND:20240101T100000",
                      "RRULE:FREQ=DAILY", "LOCATION:Old"},
                     &oldDeleted);
    ASSERT_TRUE(events.addComponent(old));
    // Stored after its master, the override links at once and reports the master's LOCATION.
    CICalendarVEvent* override = storeEvent(calendar, {"UID:m", "RECURRENCE-ID:20240103T090000"});
    EXPECT_EQ("Old", override->getLocation());

    // A master displaced by a higher SEQUENCE hands its overrides to the new one.
    CICalendarVEvent* master =
        storeEvent(calendar, {"UID:m", "SEQUENCE:4", "DTSTART:20240101T090000",
                              "DTEND:20240101T113000", "RRULE:FREQ=DAILY", "LOCATION:New"});
    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ(master, override->getMaster());
    EXPECT_EQ("New", override->getLocation());
    // The override's end follows the new master's length of 2h30: RECURRENCE-ID 09:00 + 2:30 =
    // 11:30.
    EXPECT_EQ("20240103T113000", override->getEnd().toText());

    // A master removed leaves its overrides to themselves.
    std::unique_ptr<CICalendarComponent> removed = events.removeComponent(master);
    // Destroying the removed master here would leave a dangling link if the override still pointed
    // at it.
    removed.reset();
    EXPECT_EQ(override, override->getMaster());
    // Unlinked, the override has no LOCATION of its own to report.
    EXPECT_EQ("", override->getLocation());
    override->finalise();
    EXPECT_EQ("r:m20240103T090000", override->getMapKey());

    events.removeAllComponents();
    EXPECT_TRUE(events.getComponents().empty());
    // Clearing an already empty store must also work.
    events.removeAllComponents();
}

TEST(CICalendarComponentDBTest, RecordsOfOverridesAddedAgain) {
    // These events are built with a zero calendar reference; only their map keys and kinds matter
    // here.
    auto master = eventFrom(0, {"UID:k", "DTSTART:20240101T090000"});
    auto override = eventFrom(0, {"UID:k", "RECURRENCE-ID:20240102T090000"});
    const struct {
        const CICalendarComponent* component;
        int first;
        int then;
        int result;
    } cases[] = {
        {override.get(), CICalendarComponentRecord::REMOVED, CICalendarComponentRecord::ADDED,
         CICalendarComponentRecord::CHANGED},
        {override.get(), CICalendarComponentRecord::ADDED_THEN_REMOVED,
         CICalendarComponentRecord::ADDED, CICalendarComponentRecord::ADDED},
        {master.get(), CICalendarComponentRecord::REMOVED, CICalendarComponentRecord::ADDED,
         CICalendarComponentRecord::REMOVED},
    };
    for (const auto& c : cases) {
        CICalendarComponentRecord::Records records;
        // Each case seeds a record holding the first action under the component's key.
        records.emplace(c.component->getMapKey(), CICalendarComponentRecord(*c.component, c.first));
        // recordAction merges the second action into the existing record. For the override,
        // REMOVED then ADDED becomes CHANGED, and ADDED_THEN_REMOVED then ADDED becomes ADDED. The
        // master's REMOVED stays REMOVED.
        CICalendarComponentRecord::recordAction(records, *c.component, c.then);
        EXPECT_EQ(c.result, records.at(c.component->getMapKey()).getAction())
            << c.component->getMapKey() << " " << c.first;
    }
}

}  // namespace
