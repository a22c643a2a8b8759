// Helpers shared by the date-time tests: zones, a fixed time-zone store, field texts.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarTimezone.h"
#include "runtime/CICalendarTimezoneStore.h"

namespace QmsyTest {

inline iCal::CICalendarTimezone makeZone(bool utc, const std::string& tzid = "") {
    iCal::CICalendarTimezone zone;
    zone.utc = utc;
    zone.tzid = tzid;
    return zone;
}

inline iCal::CICalendarTimezone utcZone() {
    return makeZone(true);
}

// "yyyy-mm-dd hh:mm:ss" of the fields as they stand.
inline std::string fieldText(const iCal::CICalendarDateTime& t) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hours, t.minutes, t.seconds);
    return buffer;
}

// "Asia/Tokyo" +09:00 "(JST)"; "America/Test" -03:30; "Europe/Test" +01:00 for
// months before July and +02:00 from July on; every other TZID unknown.
class FixedTimezoneStore : public iCal::CICalendarTimezoneStore {
  public:
    int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                     const iCal::CICalendarDateTime& dateTime) const override {
        if (tzid == "Asia/Tokyo") {
            return 9 * 3600;
        }
        if (tzid == "America/Test") {
            return -(3 * 3600 + 30 * 60);
        }
        if (tzid == "Europe/Test") {
            return dateTime.month < 7 ? 3600 : 7200;
        }
        return 0;
    }
    std::string getTimezoneDescriptor(const std::string& tzid,
                                      const iCal::CICalendarDateTime&) const override {
        return tzid == "Asia/Tokyo" ? "(JST)" : "";
    }
};

// Registers a time-zone store for the life of the object.
class TimezoneStoreRegistration {
  public:
    explicit TimezoneStoreRegistration(const iCal::CICalendarTimezoneStore& store) {
        iCal::setTimezoneStore(&store);
    }
    ~TimezoneStoreRegistration() { iCal::setTimezoneStore(nullptr); }
    TimezoneStoreRegistration(const TimezoneStoreRegistration&) = delete;
    TimezoneStoreRegistration& operator=(const TimezoneStoreRegistration&) = delete;
};

}  // namespace QmsyTest
