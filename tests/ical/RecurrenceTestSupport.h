// Helpers shared by the recurrence tests: date-times, ranges and rules from their texts, and
// back.
#pragma once

#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.h"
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

// The rule of an RRULE text.
inline iCal::CICalendarRecurrence rule(const std::string& text) {
    iCal::CICalendarRecurrence result;
    result.parse(text);
    return result;
}

// The whole numbers from `first` to `last`, separated by commas, as a BYxxx list.
inline std::string numberList(int first, int last) {
    std::string list;
    for (int value = first; value <= last; ++value) {
        list += (value == first ? "" : ",") + std::to_string(value);
    }
    return list;
}

// A yearly rule whose BYxxx parts give every second of the year: 31 million candidates.
inline std::string everySecondOfTheYear() {
    return "FREQ=YEARLY;BYMONTH=" + numberList(1, 12) + ";BYMONTHDAY=" + numberList(1, 31) +
           ";BYHOUR=" + numberList(0, 23) + ";BYMINUTE=" + numberList(0, 59) +
           ";BYSECOND=" + numberList(0, 59);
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
