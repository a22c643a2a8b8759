// The calendar written as iCalendar text: the whole calendar, or one component as a resource.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarVTimezone.h"
#include "ical/detail/CalendarReader.h"

namespace iCal {

std::ostream& CICalendar::generate(std::ostream& os, bool withPrivate) {
    // Timezones are gathered before anything is written, and the stores follow a fixed order with
    // timezones first, so VTIMEZONE blocks come before the events, to-dos, journals and free-busy
    // components.
    includeTimezones();
    os << detail::BEGIN_CALENDAR << "\r\n";
    generateProperties(os);
    for (CICalendarComponentDB* store :
         {&vTimezones_, &vEvents_, &vToDos_, &vJournals_, &vFreeBusys_}) {
        for (const auto& entry : store->getComponents()) {
            entry.second->generate(os, withPrivate);
        }
    }
    os << detail::END_CALENDAR << "\r\n";
    return os;
}

void CICalendar::generateComponent(std::ostream& os, const CICalendarComponent& component) {
    // Overrides are only looked up for recurring components whose type lies in the store range;
    // any other component is written alone.
    std::vector<CICalendarComponentRecur*> overrides;
    if (dynamic_cast<const CICalendarComponentRecur*>(&component) != nullptr &&
        component.getType() >= VEVENT_STORE && component.getType() <= VTIMEZONE_STORE) {
        getComponentDB(component.getType()).getOverrides(component.getUID(), overrides);
    }
    // The component itself is removed from its overrides, so it is not written twice.
    overrides.erase(std::remove(overrides.begin(), overrides.end(), &component), overrides.end());
    // The set removes duplicate TZIDs, so a zone shared by the component and its overrides is
    // written once.
    std::set<std::string> tzids;
    component.collectTimezones(tzids);
    for (const CICalendarComponentRecur* other : overrides) {
        other->collectTimezones(tzids);
    }

    os << detail::BEGIN_CALENDAR << "\r\n";
    generateProperties(os);
    for (const std::string& tzid : tzids) {
        CICalendarVTimezone* zone = getVTimezone(tzid);
        if (zone == nullptr) {
            // A zone missing from both this calendar and the timezone calendar is skipped without
            // a trace.
            zone = getTimezoneCalendar().getVTimezone(tzid);
        }
        if (zone != nullptr) {
            zone->generate(os, false);
        }
    }
    // generate is not const, so the const is cast away; private data is never written here.
    const_cast<CICalendarComponent&>(component).generate(os, false);
    for (CICalendarComponentRecur* other : overrides) {
        other->generate(os, false);
    }
    os << detail::END_CALENDAR << "\r\n";
}

}  // namespace iCal
