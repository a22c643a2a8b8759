// The steps of the synchronisation period both clients take from the settings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/CICalendarDateTime.h"

namespace Qmsy::API::SyncPeriod {

// Months of the period before and after today when no setting gives them.
inline constexpr int32_t DEFAULT_MONTHS_BACK = 1;
inline constexpr int32_t DEFAULT_MONTHS_AHEAD = 3;

// The value of the first of `keys` set in section SETTINGS (system table first, then the INI
// file), reading them in order and none after it; empty when none is set.
std::string firstSetting(std::initializer_list<const char*> keys);

// `date` normalised, then the date only of its day at midnight, normalised again.
iCal::CICalendarDateTime dayOf(iCal::CICalendarDateTime date);

// `date` as the number yyyymmdd.
int32_t dateNumber(const iCal::CICalendarDateTime& date);

}  // namespace Qmsy::API::SyncPeriod
