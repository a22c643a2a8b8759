// The store of time-zone definitions that named zones take their offsets and descriptors from.
#pragma once

#include <cstdint>
#include <string>

namespace iCal {

class CICalendarDateTime;

// Answers for a TZID at a date-time. The iCalendar model registers its store of
// VTIMEZONE definitions here; until it does, every TZID is unknown.
class CICalendarTimezoneStore {
  public:
    virtual ~CICalendarTimezoneStore();

    // Seconds east of UTC (local time = UTC + offset) of the zone whose TZID is
    // byte for byte `tzid`, at `dateTime`; 0 when the zone is unknown or no
    // observance applies. Must not throw.
    virtual int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                             const CICalendarDateTime& dateTime) const = 0;

    // Text naming that zone at `dateTime`, as "(" + TZNAME + ")" or the offset
    // "+hhmm"/"-hhmm"; empty when the zone is unknown or no observance applies.
    // Must not throw.
    virtual std::string getTimezoneDescriptor(const std::string& tzid,
                                              const CICalendarDateTime& dateTime) const = 0;
};

// Makes `store` the one that zones consult; nullptr brings back the empty store
// (offset 0 and an empty descriptor for every TZID). The store is not owned and
// must outlive its registration. Not synchronised: register before zones are used.
void setTimezoneStore(const CICalendarTimezoneStore* store) noexcept;

// The registered store, or the empty one.
const CICalendarTimezoneStore& getTimezoneStore() noexcept;

}  // namespace iCal
