// Events and journals: their fixed texts, the event's status, and which sub-components they take.
#include "ical/CICalendarVEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ical/CICalendarVAlarm.h"
#include "ical/CICalendarVJournal.h"
#include "ical/CICalendarVToDo.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/InstanceTestSupport.h"

namespace {

using iCal::CICalendarComponent;
using iCal::CICalendarVEvent;
using iCal::CICalendarVJournal;
using QmsyTest::eventFrom;

// Each row names one component kind with its type code, delimiter lines and MIME name, and all
// rows are built with calendar reference 3, which getCalendarRef must hand back unchanged.
TEST(CICalendarVEventTest, KindsAndSubComponents) {
    const struct {
        std::unique_ptr<CICalendarComponent> component;
        int type;
        const char* begin;
        const char* end;
        const char* mime;
        // True where the kind accepts a VALARM child; in this table only the journal refuses one.
        bool takesAlarms;
    } cases[] = {
        {CICalendarVEvent::create(3), 0, "BEGIN:VEVENT", "END:VEVENT", "vevent", true},
        {iCal::CICalendarVToDo::create(3), 1, "BEGIN:VTODO", "END:VTODO", "vtodo", true},
        {CICalendarVJournal::create(3), 2, "BEGIN:VJOURNAL", "END:VJOURNAL", "vjournal", false},
    };
    for (const auto& c : cases) {
        CICalendarComponent& component = *c.component;
        EXPECT_EQ(c.type, component.getType());
        EXPECT_EQ(c.begin, component.getBeginDelimiter());
        EXPECT_EQ(c.end, component.getEndDelimiter());
        EXPECT_EQ(c.mime, component.getMimeComponentName());
        EXPECT_EQ(3u, component.getCalendarRef());
        std::unique_ptr<CICalendarComponent> alarm = iCal::CICalendarVAlarm::create(3);
        // On success addSubComponent moves the alarm out of the pointer and leaves it null; on
        // refusal the pointer keeps ownership. The next line checks both outcomes, and the begin
        // text names the failing row.
        EXPECT_EQ(c.takesAlarms, component.addSubComponent(alarm)) << c.begin;
        EXPECT_EQ(c.takesAlarms, alarm == nullptr);
        std::unique_ptr<CICalendarComponent> event = CICalendarVEvent::create(3);
        std::unique_ptr<CICalendarComponent> todo = iCal::CICalendarVToDo::create(3);
        // No kind in the table takes an event or a to-do as a child, and a refused pointer stays
        // non-null.
        EXPECT_FALSE(component.addSubComponent(event));
        EXPECT_FALSE(component.addSubComponent(todo));
        EXPECT_NE(nullptr, event);
        // An alarm can only be looked up where it was accepted, and adding it sets its parent to
        // the accepting component.
        if (c.takesAlarms) {
            EXPECT_EQ(&component,
                      component.getSubComponent(CICalendarComponent::VALARM)->getParent());
        }
    }
}

// Only the three exact upper-case words map to a status code. Lower case, or a to-do word such as
// NEEDS-ACTION, reads as STATUS_NONE.
TEST(CICalendarVEventTest, StatusWords) {
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"STATUS:CONFIRMED", CICalendarVEvent::STATUS_CONFIRMED},
        {"STATUS:TENTATIVE", CICalendarVEvent::STATUS_TENTATIVE},
        {"STATUS:CANCELLED", CICalendarVEvent::STATUS_CANCELLED},
        {"STATUS:tentative", CICalendarVEvent::STATUS_NONE},
        {"STATUS:NEEDS-ACTION", CICalendarVEvent::STATUS_NONE},
    };
    for (const auto& c : cases) {
        auto event = eventFrom(0, {"UID:e", c.line});
        EXPECT_EQ(c.status, event->getStatus()) << c.line;
        // clone returns the base component type, so it is cast back to reach getStatus; the clone
        // must carry the same status.
        EXPECT_EQ(c.status, static_cast<CICalendarVEvent&>(*event->clone()).getStatus());
    }

    auto event = eventFrom(0, {"UID:e", "STATUS:CONFIRMED"});
    event->setStatus(CICalendarVEvent::STATUS_TENTATIVE);
    EXPECT_EQ("STATUS:TENTATIVE\r\n",
              QmsyTest::written(event->getProperties().find("STATUS")->second));
    // Setting STATUS_NONE removes the property instead of writing an empty value.
    event->setStatus(CICalendarVEvent::STATUS_NONE);
    EXPECT_FALSE(event->hasProperty("STATUS"));
    // An unknown code such as 7 is kept and read back, but it produces no STATUS property.
    event->setStatus(7);
    EXPECT_EQ(7, event->getStatus());
    EXPECT_FALSE(event->hasProperty("STATUS"));

    // The code already held changes nothing, even beside a STATUS of another text.
    auto odd = eventFrom(0, {"UID:e", "STATUS:tentative"});
    odd->setStatus(CICalendarVEvent::STATUS_NONE);
    // The unreadable STATUS line survives as the only STATUS property.
    EXPECT_EQ(1u, odd->countProperty("STATUS"));
}

}  // namespace
