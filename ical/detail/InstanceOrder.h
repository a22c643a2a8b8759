// The orders shared by components and their instances when they are listed.
#pragma once

#include "runtime/CICalendarDateTime.h"

namespace iCal::detail {

// The earlier start first; among equal starts (by date alone when either is date
// only) a date-only one first.
bool startsBefore(const CICalendarDateTime& a, const CICalendarDateTime& b);

// Date-only starts first, among them the earlier; timed ones by start, then the
// later end first, then the earlier stamp.
bool displaysBefore(const CICalendarDateTime& aStart, const CICalendarDateTime& aEnd,
                    const CICalendarDateTime& aStamp, const CICalendarDateTime& bStart,
                    const CICalendarDateTime& bEnd, const CICalendarDateTime& bStamp);

}  // namespace iCal::detail
