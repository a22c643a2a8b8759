/*
 * Orders date-times for sorting instances. timeKey turns each value into one POSIX second count,
 * so sorting is transitive, and the two predicates break compare's ties.
 */
#include "ical/detail/InstanceOrder.h"

namespace iCal::detail {

int64_t timeKey(const CICalendarDateTime& t) {
    if (!t.dateOnly) {
        return t.getPosixSeconds();
    }
    CICalendarDateTime midnight(t);
    midnight.hours = 0;
    midnight.minutes = 0;
    midnight.seconds = 0;
    // With the time cleared, the cached POSIX seconds are stale, so the flag makes getPosixSeconds
    // recompute them.
    midnight.posixValid = false;
    return midnight.getPosixSeconds();
}

bool startsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    const int order = a.compare(b);
    if (order != 0) {
        return order < 0;
    }
    // Equal by compare (same day when either is date-only): the all-day value sorts first.
    return a.dateOnly && !b.dateOnly;
}

bool displaysBefore(const CICalendarDateTime& aStart, const CICalendarDateTime& aEnd,
                    const CICalendarDateTime& aStamp, const CICalendarDateTime& bStart,
                    const CICalendarDateTime& bEnd, const CICalendarDateTime& bStamp) {
    if (aStart.dateOnly) {
        return !bStart.dateOnly || aStart.compare(bStart) < 0;
    }
    if (bStart.dateOnly) {
        return false;
    }
    const int starts = aStart.compare(bStart);
    if (starts != 0) {
        return starts < 0;
    }
    const int ends = aEnd.compare(bEnd);
    if (ends != 0) {
        // With equal starts the longer item comes first, so 09:00–12:00 displays before
        // 09:00–10:00.
        return ends > 0;
    }
    return aStamp.compare(bStamp) < 0;
}

}  // namespace iCal::detail
