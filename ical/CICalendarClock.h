// The current time and today's date as the iCalendar model sees them.
#pragma once

#include <ctime>
#include <functional>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarTimezone.h"

namespace iCal {

// One process-wide clock for every "now" and "today" of the model: stamps, to-do
// completion and due states, alarm triggers and instances happening now. A test
// replaces its source to fix the time.
class CICalendarClock {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC.
    using Source = std::function<std::time_t()>;

    // The clock's time, to the second, as a UTC date-time.
    static CICalendarDateTime nowUtc();
    // The clock's date in the process's local time, date only, in `zone` or a
    // default-constructed zone.
    static CICalendarDateTime today();
    static CICalendarDateTime today(const CICalendarTimezone& zone);
    // The clock's time in seconds since the epoch.
    static std::time_t now();
    // Installs `source`; an empty source restores the system clock. For tests only.
    static void setSource(Source source);
};

}  // namespace iCal
