/*
 * Keeps one process-wide pointer to the most recently constructed manager, which
 * CICalendarTimezone consults for its default zone. The constructor body sets the pointer, and
 * only that same manager's destructor clears it.
 */
#include "runtime/CICalendarManager.h"

namespace iCal {

namespace {

const char* const UTC_NAME = "UTC";

CICalendarManager* registeredManager = nullptr;

}  // namespace

CICalendarManager::CICalendarManager() {
    registeredManager = this;
}

CICalendarManager::~CICalendarManager() {
    // Destroying an older manager leaves a newer registration in place. Destroying the newest
    // leaves none, even while older managers still live.
    if (registeredManager == this) {
        registeredManager = nullptr;
    }
}

CICalendarManager* CICalendarManager::getManager() {
    return registeredManager;
}

std::string CICalendarManager::getDefaultTimezoneName() const {
    return defaultTimezone.utc ? std::string(UTC_NAME) : defaultTimezone.tzid;
}

void CICalendarManager::setDefaultTimezone(const std::string& name) {
    if (name == UTC_NAME) {
        defaultTimezone.utc = true;
        defaultTimezone.tzid.clear();
    } else {
        defaultTimezone.utc = false;
        defaultTimezone.tzid = name;
    }
}

}  // namespace iCal
