// The calendar's time zones: offsets and descriptors, the zones copied in and merged, the
// daylight-saving upgrade.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarVTimezone.h"

namespace iCal {

// The dynamic_cast makes a component of another type held under that key come back as nullptr.
CICalendarVTimezone* CICalendar::getVTimezone(const std::string& tzid) {
    return dynamic_cast<CICalendarVTimezone*>(vTimezones_.findComponent(tzid));
}

// An unknown TZID gives an offset of 0, just as getTimezoneDescriptor gives an empty text.
int CICalendar::getTimezoneOffsetSeconds(const std::string& tzid,
                                         const CICalendarDateTime& dateTime) {
    const CICalendarVTimezone* zone = getVTimezone(tzid);
    return zone == nullptr ? 0 : zone->getOffsetSeconds(dateTime);
}

std::string CICalendar::getTimezoneDescriptor(const std::string& tzid,
                                              const CICalendarDateTime& dateTime) {
    const CICalendarVTimezone* zone = getVTimezone(tzid);
    return zone == nullptr ? std::string() : zone->getDescriptor(dateTime);
}

// Collects, without repeats, the TZIDs used by events, to-dos, journals and free-busy components.
// It copies in each one the calendar lacks from the shared time-zone calendar. Nothing is copied
// when this calendar is that calendar, and TZIDs the shared calendar also lacks are skipped.
void CICalendar::includeTimezones() {
    std::set<std::string> tzids;
    for (CICalendarComponentDB* store : {&vEvents_, &vToDos_, &vJournals_, &vFreeBusys_}) {
        for (const auto& entry : store->getComponents()) {
            entry.second->collectTimezones(tzids);
        }
    }
    CICalendar& timezones = getTimezoneCalendar();
    for (const std::string& tzid : tzids) {
        if (vTimezones_.findComponent(tzid) != nullptr || &timezones == this) {
            continue;
        }
        if (const CICalendarVTimezone* zone = timezones.getVTimezone(tzid)) {
            std::unique_ptr<CICalendarComponent> copy = zone->clone();
            vTimezones_.addComponent(copy);
        }
    }
}

// Each zone of `source` is merged into the zone held under the same key, or cloned in when none is
// held. The static_cast takes every entry of a time-zone store to be a CICalendarVTimezone.
void CICalendar::mergeTimezones(const CICalendar& source) {
    for (const auto& entry : source.vTimezones_.getComponents()) {
        const auto& zone = static_cast<const CICalendarVTimezone&>(*entry.second);
        if (CICalendarVTimezone* held = getVTimezone(entry.first)) {
            held->merge(zone);
            continue;
        }
        std::unique_ptr<CICalendarComponent> copy = zone.clone();
        vTimezones_.addComponent(copy);
    }
}

void CICalendar::upgradeTimezones() {
    for (const auto& entry : vTimezones_.getComponents()) {
        static_cast<CICalendarVTimezone&>(*entry.second).upgradeRules2007();
    }
}

// Appends the key of each zone failing validFor2007, without clearing `tzids` first, and returns
// true only when none failed.
bool CICalendar::timezonesUpToDate(std::vector<std::string>& tzids) {
    bool upToDate = true;
    for (const auto& entry : vTimezones_.getComponents()) {
        if (!static_cast<const CICalendarVTimezone&>(*entry.second).validFor2007()) {
            tzids.push_back(entry.first);
            upToDate = false;
        }
    }
    return upToDate;
}

// Appends the keys ordered by getSortOffset. stable_sort keeps zones with equal offsets in the
// store's iteration order.
void CICalendar::getTimezoneIdsByOffset(std::vector<std::string>& tzids) {
    std::vector<std::pair<int, std::string>> zones;
    for (const auto& entry : vTimezones_.getComponents()) {
        zones.emplace_back(static_cast<CICalendarVTimezone&>(*entry.second).getSortOffset(),
                           entry.first);
    }
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& zone : zones) {
        tzids.push_back(zone.second);
    }
}

}  // namespace iCal
