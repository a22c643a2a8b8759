// Timing rules shared by the components that keep a start and an end: recurring components and
// free/busy components.
#pragma once

#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"

namespace iCal {
namespace detail {

// The end that replaces one that does not lie after the start: the following day, at
// midnight for a timed start; for a date-only start the end counts as one from a duration
// (`endFromDuration` set), else it is cleared.
void correctEnd(const CICalendarDateTime& start, CICalendarDateTime& end, bool& endFromDuration);

// Whether DURATION is written beside DTSTART: not for a date-only start with a duration of
// no weeks and at most one day.
bool writesDuration(const CICalendarDateTime& start, const CICalendarDuration& duration);

}  // namespace detail
}  // namespace iCal
