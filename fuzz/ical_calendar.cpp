// Fuzz target: reading iCalendar text into a calendar (CICalendar::parse and parseComponent),
// then using what was read the way the model does: the whole calendar and each component
// written, a month of event instances, to-dos, busy time and a FREEBUSY reply, the offsets of
// every zone read, the next trigger of every alarm of an event or a to-do (worked out, then
// marked as gone off), and an instance removed with all later ones. The reading and the use of
// each calendar spend from one expansion budget, as a program that answers one request with
// them would, of a size for fuzzing: a thousand instances, so that an input costs
// milliseconds under the sanitizers and the budget's cuts are reached often. Nothing may throw;
// the time-zone calendar is emptied after each input so that it does not grow over the run.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarVAlarm.h"
#include "ical/CICalendarVFreeBusy.h"
#include "ical/CICalendarVTimezone.h"
#include "ical/ExpansionBudget.h"

namespace {

const iCal::ExpansionBudget BUDGET(1000, 8000);

iCal::CICalendarDateTime at(const char* text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

void use(iCal::CICalendar& calendar) {
    const iCal::CICalendarPeriod month(at("20240101T000000"), at("20240201T000000"));
    std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> events;
    calendar.getEventInstances(month, events, true);
    std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> todos;
    calendar.getToDos(true, false, at("20240115"), todos);
    iCal::CICalendarBusyList busy;
    calendar.getFreeBusy(month, busy);
    calendar.getVFreeBusyList(busy);
    iCal::CICalendarVFreeBusy reply(0);
    calendar.fillFreeBusy(month, reply);
    for (const auto& entry :
         calendar.getComponentDB(iCal::CICalendar::VTIMEZONE_STORE).getComponents()) {
        auto& zone = static_cast<iCal::CICalendarVTimezone&>(*entry.second);
        for (const char* when : {"19000101T000000", "20240310T023000", "20241103T013000"}) {
            zone.getOffsetSeconds(at(when));
            zone.getDescriptor(at(when));
        }
        zone.validFor2007();
    }
    for (const int store : {iCal::CICalendar::VEVENT_STORE, iCal::CICalendar::VTODO_STORE}) {
        for (const auto& entry : calendar.getComponentDB(store).getComponents()) {
            for (const auto& sub : entry.second->getSubComponents()) {
                if (sub->getType() == iCal::CICalendarComponent::VALARM) {
                    auto& alarm = static_cast<iCal::CICalendarVAlarm&>(*sub);
                    alarm.computeNextTrigger();
                    iCal::CICalendarDateTime trigger = alarm.getNextTrigger();
                    alarm.markTriggered(trigger);
                }
            }
        }
    }
    std::vector<std::string> tzids;
    calendar.timezonesUpToDate(tzids);
    calendar.upgradeTimezones();
    std::ostringstream os;
    for (const auto& entry :
         calendar.getComponentDB(iCal::CICalendar::VEVENT_STORE).getComponents()) {
        calendar.generateComponent(os, *entry.second);
    }
    calendar.generate(os, true);

    // The middle instance of the month and all later ones removed, as a user would.
    if (!events.empty()) {
        calendar.removeRecurringInstance(events[events.size() / 2],
                                         iCal::CICalendar::REMOVE_THIS_AND_LATER);
        calendar.generate(os, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        iCal::ExpansionBudget::Scope budget("fuzz parse", BUDGET);
        iCal::CICalendar calendar;
        std::istringstream input(text);
        calendar.parse(input);
        use(calendar);
    }
    {
        iCal::ExpansionBudget::Scope budget("fuzz parseComponent", BUDGET);
        iCal::CICalendar calendar;
        std::istringstream input(text);
        calendar.parseComponent(input, "resource.ics", "\"etag\"");
        use(calendar);
    }
    iCal::CICalendar::getTimezoneCalendar().clear();
    return 0;
}
