#include "ical/detail/InstanceOrder.h"

namespace iCal::detail {

bool startsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    const int order = a.compare(b);
    if (order != 0) {
        return order < 0;
    }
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
        return ends > 0;
    }
    return aStamp.compare(bStamp) < 0;
}

}  // namespace iCal::detail
