// A span between two date-times and its iCalendar PERIOD text.
#pragma once

#include <ostream>
#include <string>

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"

namespace iCal {

// `end` and `duration` describe the same length; `useDuration` tells which of
// the two the PERIOD text carries after the start.
class CICalendarPeriod {
  public:
    // Two default date-times, a zero duration, written with its end.
    CICalendarPeriod();
    // `duration` = end - start; written with its end.
    CICalendarPeriod(const CICalendarDateTime& startTime, const CICalendarDateTime& endTime);
    CICalendarPeriod(const CICalendarPeriod&) = default;
    CICalendarPeriod& operator=(const CICalendarPeriod&) = default;
    virtual ~CICalendarPeriod();

    // The start, "/", then the duration or the end.
    void generate(std::ostream& os) const;

    // Reads "start/end" or "start/duration" (the part after the first "/"
    // beginning with 'P') and computes the other of end and duration. A text
    // without "/" changes nothing.
    void parse(const std::string& text);

    // English length from the duration's parts, sign ignored: "2 weeks", or
    // days, hours, minutes and seconds from the largest non-zero part down, joined
    // by ", " ("1 day, 0 hours, 30 minutes"); empty for a zero duration.
    std::string describeDuration() const;

    CICalendarDateTime start;
    CICalendarDateTime end;
    CICalendarDuration duration;
    bool useDuration;
};

}  // namespace iCal
