/*
 * Helpers for the synchronisation period. firstSetting asks the system service for each settings
 * key in turn and returns the first value that is not empty. dayOf cuts a date-time down to its
 * day. dateNumber packs a date into one integer that compares the way the dates do.
 */
#include "client/tamber/SyncPeriod.h"

#include "runtime/Constants.h"
#include "store/ServiceManager.h"

namespace Qmsy::API::SyncPeriod {

std::string firstSetting(std::initializer_list<const char*> keys) {
    auto& system = Qmsy::Service::ServiceManager::getInstance().getSystemService();
    for (const char* key : keys) {
        const std::string value = system.getValue(std::string(Qmsy::SECTION_SETTINGS) + "." + key);
        if (!value.empty()) {
            return value;
        }
    }
    return std::string();
}

iCal::CICalendarDateTime dayOf(iCal::CICalendarDateTime date) {
    // Normalised before the time is cleared, so that any out-of-range fields settle into their day
    // first; the second normalisation settles the date-only form.
    date.normalize();
    date.hours = 0;
    date.minutes = 0;
    date.seconds = 0;
    date.dateOnly = true;
    date.normalize();
    return date;
}

int32_t dateNumber(const iCal::CICalendarDateTime& date) {
    // Year Y, month 3 and day 7 give Y*10000 + 300 + 7. Month and day stay below 100, so the
    // numbers sort as the dates do.
    return date.year * 10000 + date.month * 100 + date.day;
}

}  // namespace Qmsy::API::SyncPeriod
