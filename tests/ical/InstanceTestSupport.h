// Events read from content lines into a calendar's store, and instance lists as sortable texts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarVEvent.h"
#include "tests/ical/ComponentTestSupport.h"

namespace QmsyTest {

// A new event of the calendar reference, filled from the lines and finalised.
inline std::unique_ptr<iCal::CICalendarVEvent> eventFrom(unsigned long calendarRef,
                                                         std::initializer_list<const char*> lines) {
    return componentFrom<iCal::CICalendarVEvent>(calendarRef, lines);
}

// The event read from the lines, added to the calendar's event store (which must
// take it); the store owns it.
inline iCal::CICalendarVEvent* storeEvent(iCal::CICalendar& calendar,
                                          std::initializer_list<const char*> lines) {
    std::unique_ptr<iCal::CICalendarComponent> event = eventFrom(calendar.getCalendarRef(), lines);
    auto* view = static_cast<iCal::CICalendarVEvent*>(event.get());
    EXPECT_TRUE(calendar.getComponentDB(iCal::CICalendar::VEVENT_STORE).addComponent(event));
    return view;
}

// "start/end SUMMARY" of each instance, in ascending text order.
inline std::vector<std::string> describe(const iCal::CICalendarComponentRecur::Instances& list) {
    std::vector<std::string> texts;
    for (const auto& instance : list) {
        texts.push_back(instance->getInstanceStart().toText() + "/" +
                        instance->getInstanceEnd().toText() + " " +
                        instance->getOwner()->getSummary());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Every instance of the calendar's events in the period.
inline std::vector<std::string> eventInstances(iCal::CICalendar& calendar,
                                               const iCal::CICalendarPeriod& range) {
    iCal::CICalendarComponentRecur::Instances list;
    for (const auto& entry :
         calendar.getComponentDB(iCal::CICalendar::VEVENT_STORE).getComponents()) {
        static_cast<iCal::CICalendarComponentRecur&>(*entry.second).expandPeriod(range, list);
    }
    return describe(list);
}

}  // namespace QmsyTest
