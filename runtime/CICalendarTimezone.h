// The time zone of a date-time value: UTC, a named zone (TZID) or floating.
#pragma once

#include <cstdint>
#include <string>

namespace iCal {

class CICalendarDateTime;

// UTC when `utc` is set (`tzid` plays no part then); named when `utc` is clear
// and `tzid` is not empty; floating, local time of no particular zone, when
// both are clear. Named zones are resolved through the registered time-zone store.
class CICalendarTimezone {
  public:
    // A copy of the default zone of the registered CICalendarManager; floating
    // when no manager is registered.
    CICalendarTimezone();
    CICalendarTimezone(const CICalendarTimezone&) = default;
    CICalendarTimezone& operator=(const CICalendarTimezone&) = default;
    virtual ~CICalendarTimezone();

    // A floating zone on either side equals anything; otherwise both UTC, or
    // both named with byte-identical TZIDs.
    bool equals(const CICalendarTimezone& other) const;

    // Seconds east of UTC at `dateTime` (local time = UTC + offset): 0 for UTC;
    // for a named zone the store's answer for its TZID; for a floating zone the
    // store's answer for the TZID of the manager's default zone, or 0 without a
    // manager.
    int32_t getOffsetSeconds(const CICalendarDateTime& dateTime) const;

    // "(UTC)" for UTC; otherwise the store's descriptor for the same TZID that
    // getOffsetSeconds asks for, empty for a floating zone without a manager.
    std::string getDescriptor(const CICalendarDateTime& dateTime) const;

    bool utc;
    std::string tzid;

  private:
    // The TZID the store is asked about; false when nothing is to be asked.
    bool lookupName(std::string& name) const;
};

}  // namespace iCal
