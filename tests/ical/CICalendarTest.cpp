// The calendar as components see it: the registry, the stores and the change records.
#include "ical/CICalendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "ical/CICalendarVEvent.h"
#include "tests/ical/CalendarTestSupport.h"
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
    // Each calendar is registered under its ref and can be found by it.
    EXPECT_EQ(first.get(), CICalendar::getCalendar(firstRef));
    first.reset();
    // A destroyed calendar is removed from the registry.
    EXPECT_EQ(nullptr, CICalendar::getCalendar(firstRef));
    CICalendar second;
    // The next calendar takes the following number, so a freed ref is not given out again.
    EXPECT_EQ(firstRef + 1, second.getCalendarRef());
    EXPECT_EQ(&second, CICalendar::getCalendar(second.getCalendarRef()));
    EXPECT_EQ(nullptr, CICalendar::getCalendar(0));
    EXPECT_FALSE(second.isDirty());
    // Store numbers out of range, 7 or -1 alike, give the event store.
    EXPECT_EQ(&second.getComponentDB(CICalendar::VEVENT_STORE), &second.getComponentDB(7));
    EXPECT_EQ(&second.getComponentDB(CICalendar::VEVENT_STORE), &second.getComponentDB(-1));
    EXPECT_NE(&second.getComponentDB(CICalendar::VEVENT_STORE),
              &second.getComponentDB(CICalendar::VTIMEZONE_STORE));
}

// A component of the calendar with the UID and SEQUENCE given.
std::unique_ptr<CICalendarComponent> event(const CICalendar& calendar, const char* uid,
                                           int sequence, bool* deleted = nullptr) {
    // Builds a test event for the calendar, with an optional alarm whose flag the tests read to
    // learn whether the event was deleted. An empty uid leaves the UID unset.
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
    // A component without a UID is refused. The caller keeps ownership, and nothing is marked
    // dirty.
    EXPECT_FALSE(events.addComponent(noUid));
    EXPECT_NE(nullptr, noUid);
    EXPECT_FALSE(noUid->isDirty());

    bool firstDeleted = false;
    std::unique_ptr<CICalendarComponent> first = event(calendar, "a", 2, &firstDeleted);
    CICalendarComponent* firstView = first.get();
    // An accepted component is moved into the store, so the pointer is emptied, and it is marked
    // dirty together with its sub-components.
    ASSERT_TRUE(events.addComponent(first));
    EXPECT_EQ(nullptr, first);
    EXPECT_TRUE(firstView->isDirty());
    EXPECT_TRUE(firstView->getSubComponents()[0]->isDirty());

    std::unique_ptr<CICalendarComponent> same = event(calendar, "a", 2);
    // The same SEQUENCE does not replace the stored copy.
    EXPECT_FALSE(events.addComponent(same));
    EXPECT_EQ(firstView, events.findComponent("a"));

    std::unique_ptr<CICalendarComponent> higher = event(calendar, "a", 3);
    CICalendarComponent* higherView = higher.get();
    // A higher SEQUENCE replaces the stored component and deletes the old one, so the store still
    // holds one component.
    ASSERT_TRUE(events.addComponent(higher));
    EXPECT_EQ(higherView, events.findComponent("a"));
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(1u, events.getComponents().size());

    // Removing hands ownership back to the caller; removing the same component again gives null.
    std::unique_ptr<CICalendarComponent> taken = events.removeComponent(higherView);
    EXPECT_EQ(higherView, taken.get());
    EXPECT_EQ(nullptr, events.findComponent("a"));
    EXPECT_EQ(nullptr, events.removeComponent(higherView));

    // Removing everything (and destroying the calendar) deletes what is held.
    bool keptDeleted = false;
    std::unique_ptr<CICalendarComponent> kept = event(calendar, "b", 0, &keptDeleted);
    ASSERT_TRUE(calendar.getComponentDB(CICalendar::VTODO_STORE).addComponent(kept));
    // removeAllComponents deletes what the store held, and a second call on the empty store does
    // nothing.
    calendar.getComponentDB(CICalendar::VTODO_STORE).removeAllComponents();
    EXPECT_TRUE(keptDeleted);
    calendar.getComponentDB(CICalendar::VTODO_STORE).removeAllComponents();
}

TEST(CICalendarTest, WritesItsComponentsStoreByStore) {
    CICalendar calendar;
    calendar.addProperty(QmsyTest::property("X-WR-CALNAME:Team"));
    // finalise reads the X-WR-CALNAME property into the calendar's name.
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
    // Output gives the calendar's properties first, then each store in turn: events before to-dos,
    // and events in UID order, so "b" comes before "z" even though "z" was added first.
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
    // The first record fixes the sequence, RURL and ETag, and the second action merges only the
    // action. For example, ADDED and then REMOVED becomes ADDED_THEN_REMOVED.
    for (const auto& c : cases) {
        CICalendarComponentRecord::Records records;
        component->setSequence(1);
        component->setRURL("k.ics");
        component->setETag("\"1\"");
        CICalendarComponentRecord::recordAction(records, *component, c.first);
        // The values change between the two records, so the checks show they come from the first
        // one.
        component->setSequence(2);
        component->setRURL("moved.ics");
        component->setETag("\"2\"");
        CICalendarComponentRecord::recordAction(records, *component, c.then);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.result, records.at("k").getAction()) << c.first << " " << c.then;
        EXPECT_EQ(1, records.at("k").getSequence());
        EXPECT_EQ("k", records.at("k").getUID());
        EXPECT_EQ("k.ics", records.at("k").getRURL());
        EXPECT_EQ("\"1\"", records.at("k").getETag());
    }
}

TEST(CICalendarTest, NamesAndDescriptionsChangeOnlyWhenTheyDiffer) {
    CICalendar calendar;
    // Setting an empty name on a calendar without one changes nothing and leaves it clean.
    calendar.setName("");
    EXPECT_FALSE(calendar.isDirty());
    calendar.setName("Team");
    calendar.setDescription("Plans");
    EXPECT_TRUE(calendar.isDirty());
    EXPECT_EQ(1u, calendar.countProperty("X-WR-CALNAME"));
    EXPECT_EQ(1u, calendar.countProperty("X-WR-CALDESC"));
    // An empty name removes the X-WR-CALNAME property.
    calendar.setName("");
    EXPECT_EQ(0u, calendar.countProperty("X-WR-CALNAME"));
    EXPECT_EQ("", calendar.getName());
}

TEST(CICalendarTest, AddsAndRemovesAsTheUserDoes) {
    CICalendar calendar;
    std::unique_ptr<CICalendarComponent> alarm = std::make_unique<TestAlarm>(0);
    // An alarm is refused.
    EXPECT_FALSE(calendar.addComponent(std::move(alarm)));
    const auto newEvent = [&calendar] {
        std::unique_ptr<CICalendarComponent> component =
            iCal::CICalendarVEvent::create(calendar.getCalendarRef());
        component->initUID("k");
        return component;
    };
    // addComponent loads the event without marking the calendar dirty or recording a change; a
    // second event with UID "k" is refused.
    ASSERT_TRUE(calendar.addComponent(newEvent()));
    EXPECT_FALSE(calendar.addComponent(newEvent()));
    EXPECT_FALSE(calendar.isDirty());
    EXPECT_TRUE(calendar.getChangeRecords().empty());

    // A refused component comes back, nothing recorded, the calendar not dirty.
    std::unique_ptr<CICalendarComponent> same = newEvent();
    // With true, the event with the UID already held is refused and handed back.
    EXPECT_FALSE(calendar.addNewVEvent(same, true));
    ASSERT_NE(nullptr, same);
    EXPECT_FALSE(calendar.isDirty());
    EXPECT_TRUE(calendar.getChangeRecords().empty());

    // With false it is accepted and stored under a new 45-character UID with a DTSTAMP. The
    // calendar becomes dirty and one ADDED record is kept.
    ASSERT_TRUE(calendar.addNewVEvent(same, false));
    EXPECT_EQ(nullptr, same);
    EXPECT_TRUE(calendar.isDirty());
    ASSERT_EQ(1u, calendar.getChangeRecords().size());
    const auto& record = *calendar.getChangeRecords().begin();
    EXPECT_EQ(CICalendarComponentRecord::ADDED, record.second.getAction());
    // The record's key finds the stored component.
    CICalendarComponent* added = calendar.getComponentByKey(record.first);
    ASSERT_NE(nullptr, added);
    EXPECT_TRUE(added->hasProperty("DTSTAMP"));
    EXPECT_EQ(45u, added->getUID().size());

    std::unique_ptr<CICalendarComponent> removed = calendar.removeVEvent(added);
    EXPECT_EQ(added, removed.get());
    // Removing an event that was added since the records began leaves ADDED_THEN_REMOVED.
    EXPECT_EQ(CICalendarComponentRecord::ADDED_THEN_REMOVED,
              calendar.getChangeRecords().at(record.first).getAction());
    EXPECT_EQ(nullptr, calendar.removeVEvent(added));
    // A key with an empty UID finds nothing, and removing null gives null.
    EXPECT_EQ(nullptr, calendar.removeVToDo(calendar.getComponentByKey("u:")));

    // A key in two stores: the event goes first.
    auto both = QmsyTest::readCalendar(
        QmsyTest::crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:k", "END:VTODO", "BEGIN:VEVENT",
                        "UID:k", "END:VEVENT", "END:VCALENDAR"}));
    // Removing by a key held in two stores takes the event, so the to-do is left; this path
    // records no change.
    EXPECT_TRUE(both->removeComponentByKey("u:k"));
    EXPECT_EQ(iCal::CICalendarComponent::VTODO, both->getComponentByKey("u:k")->getType());
    EXPECT_FALSE(both->removeComponentByKey("none"));
    EXPECT_TRUE(both->getChangeRecords().empty());
}

// A daily series of five with overrides of its second and fourth instances.
std::unique_ptr<CICalendar> seriesCalendar() {
    // Series "s" runs daily 1 to 5 January at 10:00. Its 2nd instance is moved to 12:00, its 4th
    // gets a summary, and an unrelated event sits at 08:00 on the 1st.
    return QmsyTest::readCalendar(QmsyTest::crlf({"BEGIN:VCALENDAR",
                                                  "BEGIN:VEVENT",
                                                  "UID:s",
                                                  "DTSTART:20240101T100000",
                                                  "DTEND:20240101T110000",
                                                  "RRULE:FREQ=DAILY;COUNT=5",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:s",
                                                  "RECURRENCE-ID:20240102T100000",
                                                  "DTSTART:20240102T120000",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:s",
                                                  "RECURRENCE-ID:20240104T100000",
                                                  "SUMMARY:x",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:other",
                                                  "DTSTART:20240101T080000",
                                                  "DTEND:20240101T090000",
                                                  "END:VEVENT",
                                                  "END:VCALENDAR"}));
}

// Lists the instances of January as MMDD texts, taken from the 5th to 8th characters of each
// start, joined by spaces. The unrelated event adds an extra 0101.
std::string instanceStarts(CICalendar& calendar) {
    std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> list;
    calendar.getEventInstances(QmsyTest::range("20240101T000000", "20240201T000000"), list, false);
    std::string text;
    for (const auto& instance : list) {
        text += (text.empty() ? "" : " ") + instance->getInstanceStart().toText().substr(4, 4);
    }
    return text;
}

std::shared_ptr<iCal::CICalendarComponentExpanded> instanceOn(CICalendar& calendar,
                                                              const std::string& mmdd) {
    // Finds the instance of series "s" on that day, failing the test and giving null when there is
    // none.
    std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> list;
    calendar.getEventInstances(QmsyTest::range("20240101T000000", "20240201T000000"), list, false);
    for (const auto& instance : list) {
        if (instance->getInstanceStart().toText().substr(4, 4) == mmdd &&
            instance->getOwner()->getUID() == "s") {
            return instance;
        }
    }
    ADD_FAILURE() << "no instance on " << mmdd;
    return nullptr;
}

// REMOVE_SERIES from any instance removes the master and both overrides. REMOVE_THIS on an
// instance without an override removes no component. REMOVE_THIS_AND_LATER from the 3rd drops the
// 3rd and 5th and the override of the 4th. An unknown scope such as 7 changes nothing.
TEST(CICalendarTest, RemovesInstancesAsTheUserDoes) {
    const struct {
        const char* on;
        int scope;
        const char* left;
        std::vector<std::string> removedKeys;
    } cases[] = {
        {"0102",
         CICalendar::REMOVE_SERIES,
         "0101",
         {"r:s20240102T100000", "r:s20240104T100000", "u:s"}},
        {"0103", CICalendar::REMOVE_THIS, "0101 0101 0102 0104 0105", {}},
        {"0103", CICalendar::REMOVE_THIS_AND_LATER, "0101 0101 0102", {"r:s20240104T100000"}},
        // From the first instance on, the whole series goes.
        {"0101",
         CICalendar::REMOVE_THIS_AND_LATER,
         "0101",
         {"r:s20240102T100000", "r:s20240104T100000", "u:s"}},
        {"0103", 7, "0101 0101 0102 0103 0104 0105", {}},
    };
    for (const auto& c : cases) {
        auto calendar = seriesCalendar();
        calendar->removeRecurringInstance(instanceOn(*calendar, c.on), c.scope);
        EXPECT_EQ(c.left, instanceStarts(*calendar)) << c.on << " " << c.scope;
        std::vector<std::string> removed;
        for (const auto& record : calendar->getChangeRecords()) {
            if (record.second.getAction() == CICalendarComponentRecord::REMOVED) {
                removed.push_back(record.first);
            }
        }
        // Record keys are "u:" plus the UID for a master and "r:" plus the UID and RECURRENCE-ID
        // for an override, listed here in the records' own order.
        EXPECT_EQ(c.removedKeys, removed) << c.on << " " << c.scope;
        // The calendar is dirty exactly when the scope is one of the three known ones.
        EXPECT_EQ(c.scope <= CICalendar::REMOVE_THIS_AND_LATER, calendar->isDirty());
    }
}

// The first rule of the stored event, as held and as its RRULE property writes it.
std::string ruleText(CICalendar& calendar, const std::string& key) {
    // Gives the held rule and the written RRULE line joined by " | ", or an empty text when the
    // component has no rule.
    auto* event = dynamic_cast<iCal::CICalendarComponentRecur*>(calendar.getComponentByKey(key));
    if (event == nullptr || event->getRecurrenceSet() == nullptr ||
        event->getRecurrenceSet()->rules.empty()) {
        return "";
    }
    const std::string lines = QmsyTest::propertyText(*event);
    const std::size_t at = lines.find("RRULE:");
    // Cuts from "RRULE:" up to the CRLF that ends that line.
    const std::string written =
        at == std::string::npos ? "" : lines.substr(at, lines.find("\r\n", at) - at);
    return event->getRecurrenceSet()->rules.front().getText() + " | " + written;
}

TEST(CICalendarTest, RemovingThisAndLaterNeverShortensACountRule) {
    // 345,600 instances come before 5 January, more than one expansion keeps: the COUNT
    // the series would need is not known, so the change is refused and nothing changes.
    auto calendar = QmsyTest::readCalendar(
        QmsyTest::crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:c", "DTSTART:20240101T000000Z",
                        "DURATION:PT1S", "RRULE:FREQ=SECONDLY;COUNT=400000", "END:VEVENT",
                        "BEGIN:VEVENT", "UID:c", "RECURRENCE-ID:20240106T000000Z",
                        "DTSTART:20240106T000030Z", "END:VEVENT", "END:VCALENDAR"}));
    // (A query cannot reach that instance: a COUNT rule is counted from its start.)
    auto* master =
        dynamic_cast<iCal::CICalendarComponentRecur*>(calendar->getComponentByKey("u:c"));
    ASSERT_NE(nullptr, master);
    // The instance is built directly, since a query cannot reach it.
    auto instance = std::make_shared<iCal::CICalendarComponentExpanded>(
        master, QmsyTest::at("20240105T000000Z"));
    EXPECT_FALSE(calendar->removeRecurringInstance(instance, CICalendar::REMOVE_THIS_AND_LATER));
    EXPECT_EQ("FREQ=SECONDLY;COUNT=400000 | RRULE:FREQ=SECONDLY;COUNT=400000",
              ruleText(*calendar, "u:c"));
    EXPECT_NE(nullptr, calendar->getComponentByKey("r:c20240106T000000Z"));
    EXPECT_TRUE(calendar->getChangeRecords().empty());
    EXPECT_FALSE(calendar->isDirty());

    // A COUNT rule whose instances before the moment fit is cut to their number; a rule
    // without COUNT gets UNTIL, in UTC for a start in a named zone (just before the moment
    // when they do not fit).
    QmsyTest::readCalendar(QmsyTest::usEasternCalendar("Eastern-43"));
    const struct {
        const char* start;
        const char* rule;
        const char* from;
        bool done;
        const char* expected;
    } cases[] = {
        {"DTSTART:20240101T000000Z", "FREQ=MINUTELY;COUNT=100000", "20240105T000000Z", true,
         "FREQ=MINUTELY;COUNT=5760"},
        {"DTSTART;TZID=Eastern-43:20240101T000000", "FREQ=SECONDLY", "20240105T050000Z", true,
         "FREQ=SECONDLY;UNTIL=20240105T045959Z"},
        {"DTSTART;TZID=Eastern-43:20240101T090000", "FREQ=DAILY", "20240105T140000Z", true,
         "FREQ=DAILY;UNTIL=20240104T140000Z"},
        {"DTSTART:20240101T090000", "FREQ=DAILY", "20240105T090000", true,
         "FREQ=DAILY;UNTIL=20240104T090000"},
        {"DTSTART;VALUE=DATE:20240101", "FREQ=DAILY", "20240105", true,
         "FREQ=DAILY;UNTIL=20240104"},
        {"DTSTART:20240101T000000Z", "FREQ=SECONDLY;COUNT=400000", "20240105T000000Z", false,
         "FREQ=SECONDLY;COUNT=400000"},
    };
    for (const auto& c : cases) {
        auto series = QmsyTest::readCalendar(
            std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:c\r\n") + c.start +
            "\r\nRRULE:" + c.rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        auto* event =
            dynamic_cast<iCal::CICalendarComponentRecur*>(series->getComponentByKey("u:c"));
        ASSERT_NE(nullptr, event) << c.rule;
        auto first =
            std::make_shared<iCal::CICalendarComponentExpanded>(event, QmsyTest::at(c.from));
        // The result tells whether the rule was cut, and the calendar is dirty only when it was.
        EXPECT_EQ(c.done, series->removeRecurringInstance(first, CICalendar::REMOVE_THIS_AND_LATER))
            << c.rule;
        EXPECT_EQ(std::string(c.expected) + " | RRULE:" + c.expected, ruleText(*series, "u:c"))
            << c.rule;
        EXPECT_EQ(c.done, series->isDirty()) << c.rule;
    }
}

}  // namespace
