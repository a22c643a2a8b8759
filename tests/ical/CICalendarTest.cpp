// The calendar as components see it: the registry, the stores and the change records.
#include "ical/CICalendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/ical/ComponentTestSupport.h"

namespace {

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarComponentDB;
using iCal::CICalendarComponentRecord;
using QmsyTest::makeEvent;
using QmsyTest::TestAlarm;

TEST(CICalendarTest, RegistersUnderNumbersNeverGivenTwice) {
    auto first = std::make_unique<CICalendar>();
    const unsigned long firstRef = first->getCalendarRef();
    EXPECT_EQ(first.get(), CICalendar::getCalendar(firstRef));
    first.reset();
    EXPECT_EQ(nullptr, CICalendar::getCalendar(firstRef));
    CICalendar second;
    EXPECT_EQ(firstRef + 1, second.getCalendarRef());
    EXPECT_EQ(&second, CICalendar::getCalendar(second.getCalendarRef()));
    EXPECT_EQ(nullptr, CICalendar::getCalendar(0));
    EXPECT_FALSE(second.isDirty());
    EXPECT_EQ(&second.getComponentDB(CICalendar::VEVENT_STORE), &second.getComponentDB(7));
    EXPECT_EQ(&second.getComponentDB(CICalendar::VEVENT_STORE), &second.getComponentDB(-1));
    EXPECT_NE(&second.getComponentDB(CICalendar::VEVENT_STORE),
              &second.getComponentDB(CICalendar::VTIMEZONE_STORE));
}

// A component of the calendar with the UID and SEQUENCE given.
std::unique_ptr<CICalendarComponent> event(const CICalendar& calendar, const char* uid,
                                           int sequence, bool* deleted = nullptr) {
    auto component = makeEvent(calendar.getCalendarRef());
    if (deleted != nullptr) {
        std::unique_ptr<CICalendarComponent> alarm =
            std::make_unique<TestAlarm>(calendar.getCalendarRef(), deleted);
        component->addSubComponent(alarm);
    }
    if (uid[0] != '\0') {
        component->initUID(uid);
    }
    component->setSequence(sequence);
    return component;
}

TEST(CICalendarTest, StoresKeepTheHighestSequence) {
    CICalendar calendar;
    CICalendarComponentDB& events = calendar.getComponentDB(CICalendar::VEVENT_STORE);

    std::unique_ptr<CICalendarComponent> noUid = event(calendar, "", 0);
    EXPECT_FALSE(events.addComponent(noUid));
    EXPECT_NE(nullptr, noUid);
    EXPECT_FALSE(noUid->isDirty());

    bool firstDeleted = false;
    std::unique_ptr<CICalendarComponent> first = event(calendar, "a", 2, &firstDeleted);
    CICalendarComponent* firstView = first.get();
    ASSERT_TRUE(events.addComponent(first));
    EXPECT_EQ(nullptr, first);
    EXPECT_TRUE(firstView->isDirty());
    EXPECT_TRUE(firstView->getSubComponents()[0]->isDirty());

    std::unique_ptr<CICalendarComponent> same = event(calendar, "a", 2);
    EXPECT_FALSE(events.addComponent(same));
    EXPECT_EQ(firstView, events.findComponent("a"));

    std::unique_ptr<CICalendarComponent> higher = event(calendar, "a", 3);
    CICalendarComponent* higherView = higher.get();
    ASSERT_TRUE(events.addComponent(higher));
    EXPECT_EQ(higherView, events.findComponent("a"));
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(1u, events.getComponents().size());

    std::unique_ptr<CICalendarComponent> taken = events.removeComponent(higherView);
    EXPECT_EQ(higherView, taken.get());
    EXPECT_EQ(nullptr, events.findComponent("a"));
    EXPECT_EQ(nullptr, events.removeComponent(higherView));

    // Removing everything (and destroying the calendar) deletes what is held.
    bool keptDeleted = false;
    std::unique_ptr<CICalendarComponent> kept = event(calendar, "b", 0, &keptDeleted);
    ASSERT_TRUE(calendar.getComponentDB(CICalendar::VTODO_STORE).addComponent(kept));
    calendar.getComponentDB(CICalendar::VTODO_STORE).removeAllComponents();
    EXPECT_TRUE(keptDeleted);
    calendar.getComponentDB(CICalendar::VTODO_STORE).removeAllComponents();
}

TEST(CICalendarTest, WritesItsComponentsStoreByStore) {
    CICalendar calendar;
    calendar.addProperty(QmsyTest::property("X-WR-CALNAME:Team"));
    calendar.finalise();
    EXPECT_EQ("Team", calendar.getName());
    EXPECT_EQ("", calendar.getDescription());
    std::unique_ptr<CICalendarComponent> todo = std::make_unique<QmsyTest::TestComponent>(
        calendar.getCalendarRef(),
        QmsyTest::ComponentKind{CICalendarComponent::VTODO, "BEGIN:VTODO", "END:VTODO", "vtodo"},
        -1);
    todo->initUID("t");
    std::unique_ptr<CICalendarComponent> later = event(calendar, "z", 0);
    std::unique_ptr<CICalendarComponent> earlier = event(calendar, "b", 0);
    ASSERT_TRUE(calendar.getComponentDB(CICalendar::VTODO_STORE).addComponent(todo));
    ASSERT_TRUE(calendar.getComponentDB(CICalendar::VEVENT_STORE).addComponent(later));
    ASSERT_TRUE(calendar.getComponentDB(CICalendar::VEVENT_STORE).addComponent(earlier));
    std::ostringstream os;
    calendar.generate(os, false);
    EXPECT_EQ(
        "BEGIN:VCALENDAR\r\nCALSCALE:GREGORIAN\r\nPRODID:-//halvern.co.jp//Pellisync//EN\r\n"
        "VERSION:2.0\r\nX-WR-CALNAME:Team\r\n"
        "BEGIN:VEVENT\r\nSEQUENCE:0\r\nUID:b\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSEQUENCE:0\r\nUID:z\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
        os.str());
}

TEST(CICalendarTest, RecordsMergeActions) {
    auto component = makeEvent();
    component->initUID("k");
    const struct {
        int first;
        int then;
        int result;
    } cases[] = {
        {CICalendarComponentRecord::ADDED, CICalendarComponentRecord::REMOVED,
         CICalendarComponentRecord::ADDED_THEN_REMOVED},
        {CICalendarComponentRecord::CHANGED, CICalendarComponentRecord::REMOVED,
         CICalendarComponentRecord::REMOVED},
        {CICalendarComponentRecord::ADDED, CICalendarComponentRecord::CHANGED,
         CICalendarComponentRecord::ADDED},
        {CICalendarComponentRecord::CHANGED, CICalendarComponentRecord::CHANGED,
         CICalendarComponentRecord::CHANGED},
        // A master or plain component added again after its removal stays removed.
        {CICalendarComponentRecord::REMOVED, CICalendarComponentRecord::ADDED,
         CICalendarComponentRecord::REMOVED},
        {CICalendarComponentRecord::ADDED_THEN_REMOVED, CICalendarComponentRecord::ADDED,
         CICalendarComponentRecord::ADDED_THEN_REMOVED},
    };
    for (const auto& c : cases) {
        CICalendarComponentRecord::Records records;
        component->setSequence(1);
        CICalendarComponentRecord::recordAction(records, *component, c.first);
        component->setSequence(2);
        CICalendarComponentRecord::recordAction(records, *component, c.then);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.result, records.at("k").getAction()) << c.first << " " << c.then;
        EXPECT_EQ(1, records.at("k").getSequence());
        EXPECT_EQ("k", records.at("k").getUID());
    }
}

}  // namespace
