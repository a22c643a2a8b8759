// Helpers shared by the recurrence tests: date-times and ranges from their texts, and back.
#pragma once

#include <string>
#include <vector>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarPeriod.h"

namespace QmsyTest {

// The date-time of an iCalendar DATE or DATE-TIME text (floating unless it ends in "Z").
inline iCal::CICalendarDateTime at(const std::string& text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

// The half-open range [from, to).
inline iCal::CICalendarPeriod range(const std::string& from, const std::string& to) {
    iCal::CICalendarPeriod period;
    period.start = at(from);
    period.end = at(to);
    return period;
}

// The texts of the date-times, separated by spaces.
inline std::string texts(const std::vector<iCal::CICalendarDateTime>& values) {
    std::string joined;
    for (const iCal::CICalendarDateTime& value : values) {
        joined += (joined.empty() ? "" : " ") + value.toText();
    }
    return joined;
}

}  // namespace QmsyTest
