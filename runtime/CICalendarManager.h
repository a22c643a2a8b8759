// The optional process-wide holder of the default time zone.
#pragma once

#include <string>

#include "runtime/CICalendarTimezone.h"

namespace iCal {

// At most one manager is in use: the newest one constructed is registered, and
// new zones start as a copy of its default zone. Not synchronised.
class CICalendarManager {
  public:
    // `defaultTimezone` starts as a default-constructed zone (a copy of the
    // previous manager's default zone, or floating); then this manager is registered.
    CICalendarManager();
    CICalendarManager(const CICalendarManager&) = delete;
    CICalendarManager& operator=(const CICalendarManager&) = delete;
    // Clears the registration when this manager holds it.
    virtual ~CICalendarManager();

    // The registered manager, or nullptr.
    static CICalendarManager* getManager();

    // "UTC" for a UTC default zone, else its TZID (empty when floating).
    std::string getDefaultTimezoneName() const;

    // "UTC" (exactly) makes the default zone UTC with an empty TZID; any other
    // name makes it named by that TZID, or floating when the name is empty.
    void setDefaultTimezone(const std::string& name);

    CICalendarTimezone defaultTimezone;
};

}  // namespace iCal
