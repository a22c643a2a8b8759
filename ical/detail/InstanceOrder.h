// The orders of date-times shared by components, their instances, rules and time zones.
#pragma once

#include <cstdint>

#include "runtime/CICalendarDateTime.h"

namespace iCal::detail {

// `a` earlier, or later, than `b` by CICalendarDateTime::compare.
inline bool before(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    return a.compare(b) < 0;
}
inline bool after(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    return a.compare(b) > 0;
}

// A total order of date-times for sorting and bisection: the POSIX seconds of the value,
// of its midnight for a date only (compare alone is not transitive across floating, UTC
// and named zones, nor between dates and date-times).
int64_t timeKey(const CICalendarDateTime& t);

// The earlier start first; among equal starts (by date alone when either is date
// only) a date-only one first.
bool startsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b);

// Date-only starts first, among them the earlier; timed ones by start, then the
// later end first, then the earlier stamp.
bool displaysBefore(const CICalendarDateTime& aStart, const CICalendarDateTime& aEnd,
                    const CICalendarDateTime& aStamp, const CICalendarDateTime& bStart,
                    const CICalendarDateTime& bEnd, const CICalendarDateTime& bStamp);

}  // namespace iCal::detail
