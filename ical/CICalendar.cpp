#include "ical/CICalendar.h"

#include <map>

#include "ical/CICalendarComponent.h"

namespace iCal {

namespace {

// Built on first use, so that a calendar made during start-up finds it; it does
// not own the calendars.
std::map<unsigned long, CICalendar*>& calendarRegistry() {
    static std::map<unsigned long, CICalendar*> registry;
    return registry;
}

unsigned long nextCalendarRef = 1;

}  // namespace

CICalendar::CICalendar() : calendarRef_(nextCalendarRef++), dirty_(false) {
    calendarRegistry().emplace(calendarRef_, this);
}

CICalendar::~CICalendar() {
    vEvents_.removeAllComponents();
    vToDos_.removeAllComponents();
    vJournals_.removeAllComponents();
    vFreeBusys_.removeAllComponents();
    vTimezones_.removeAllComponents();
    calendarRegistry().erase(calendarRef_);
}

void CICalendar::finalise() {
    loadText("X-WR-CALNAME", name_);
    loadText("X-WR-CALDESC", description_);
}

std::ostream& CICalendar::generate(std::ostream& os, bool withPrivate) {
    os << "BEGIN:VCALENDAR\r\n";
    generateProperties(os);
    for (CICalendarComponentDB* store :
         {&vTimezones_, &vEvents_, &vToDos_, &vJournals_, &vFreeBusys_}) {
        for (const auto& entry : store->getComponents()) {
            entry.second->generate(os, withPrivate);
        }
    }
    os << "END:VCALENDAR\r\n";
    return os;
}

CICalendar* CICalendar::getCalendar(unsigned long calendarRef) {
    const auto found = calendarRegistry().find(calendarRef);
    return found == calendarRegistry().end() ? nullptr : found->second;
}

CICalendarComponentDB& CICalendar::getComponentDB(int storeIndex) {
    switch (storeIndex) {
        case VTODO_STORE:
            return vToDos_;
        case VJOURNAL_STORE:
            return vJournals_;
        case VFREEBUSY_STORE:
            return vFreeBusys_;
        case VTIMEZONE_STORE:
            return vTimezones_;
        default:
            return vEvents_;
    }
}

void CICalendar::getRecurrenceIds(int storeIndex, const std::string& uid,
                                  std::vector<CICalendarDateTime>& ids) {
    getComponentDB(storeIndex).getRecurrenceIds(uid, ids);
}

void CICalendar::getOverrides(int storeIndex, const std::string& uid,
                              std::vector<CICalendarComponentRecur*>& list) {
    getComponentDB(storeIndex).getOverrides(uid, list);
}

void CICalendar::changedComponent(const CICalendarComponent& component) {
    dirty_ = true;
    CICalendarComponentRecord::recordAction(changeRecords_, component,
                                            CICalendarComponentRecord::CHANGED);
}

}  // namespace iCal
