/*
 * Builds the replacement end for a start and end that are out of order, and decides whether a
 * DURATION is written beside DTSTART.
 */
#include "ical/detail/Timing.h"

namespace iCal {
namespace detail {

void correctEnd(const CICalendarDateTime& start, CICalendarDateTime& end, bool& endFromDuration) {
    end = start;
    end.day += 1;
    end.normalize();
    endFromDuration = start.dateOnly;
    if (!start.dateOnly) {
        end.hours = 0;
        end.minutes = 0;
        end.seconds = 0;
        // The time fields are set directly after normalize, so the flag is reset along with them.
        end.posixValid = false;
    }
}

bool writesDuration(const CICalendarDateTime& start, const CICalendarDuration& duration) {
    // For example, a date-only start with 0 weeks and 1 day gives false, while 2 days give true.
    return !(start.dateOnly && duration.weeks == 0 && duration.days <= 1);
}

}  // namespace detail
}  // namespace iCal
