// The time that the data store and its database statements take as "now".
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/CICalendarDateTime.h"

namespace Qmsy::DB {

// One process-wide clock. SQL's datetime('now', ...) on the store's connections reads it
// too, so a test that replaces it fixes the times written into date-time columns.
class Clock {
  public:
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    using Source = std::function<int64_t()>;

    // The current time in milliseconds since the Unix epoch.
    static int64_t nowMillis();
    // The current time as a UTC date-time with time of day (whole seconds): the replacement's
    // when one is installed, else the system's.
    static iCal::CICalendarDateTime nowUtc();
    // True while a replacement source is installed.
    static bool isReplaced();
    // Installs `source` as the clock; an empty source restores the system clock.
    static void setSource(Source source);
};

}  // namespace Qmsy::DB
