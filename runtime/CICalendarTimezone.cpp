/*
 * Resolves a zone to its UTC offset and descriptor text. UTC is answered locally, while named and
 * floating zones are turned into a TZID and passed to the registered time-zone store. Floating
 * zones borrow the TZID of the registered manager's default zone.
 */
#include "runtime/CICalendarTimezone.h"

#include "runtime/CICalendarManager.h"
#include "runtime/CICalendarTimezoneStore.h"

namespace iCal {

namespace {

const char* const UTC_DESCRIPTOR = "(UTC)";

}  // namespace

CICalendarTimezone::CICalendarTimezone() : utc(false) {
    const CICalendarManager* manager = CICalendarManager::getManager();
    if (manager != nullptr) {
        *this = manager->defaultTimezone;
    }
}

CICalendarTimezone::~CICalendarTimezone() = default;

bool CICalendarTimezone::equals(const CICalendarTimezone& other) const {
    const bool floating = !utc && tzid.empty();
    const bool otherFloating = !other.utc && other.tzid.empty();
    // Floating is checked before UTC-ness, so a UTC zone equals a floating one but not a named
    // one.
    if (floating || otherFloating) {
        return true;
    }
    if (utc != other.utc) {
        return false;
    }
    if (utc) {
        return true;
    }
    return tzid == other.tzid;
}

bool CICalendarTimezone::lookupName(std::string& name) const {
    if (!tzid.empty()) {
        name = tzid;
        return true;
    }
    const CICalendarManager* manager = CICalendarManager::getManager();
    if (manager == nullptr) {
        return false;
    }
    // The name may be empty when the manager's default is itself UTC or floating; the store is
    // asked about it all the same.
    name = manager->defaultTimezone.tzid;
    return true;
}

int32_t CICalendarTimezone::getOffsetSeconds(const CICalendarDateTime& dateTime) const {
    std::string name;
    if (utc || !lookupName(name)) {
        return 0;
    }
    return getTimezoneStore().getTimezoneOffsetSeconds(name, dateTime);
}

std::string CICalendarTimezone::getDescriptor(const CICalendarDateTime& dateTime) const {
    if (utc) {
        return UTC_DESCRIPTOR;
    }
    std::string name;
    if (!lookupName(name)) {
        return std::string();
    }
    return getTimezoneStore().getTimezoneDescriptor(name, dateTime);
}

}  // namespace iCal
