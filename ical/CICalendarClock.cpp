/*
 * Serves every time query from one replaceable source held in a function-local static. nowUtc and
 * today both go through now, so one setSource call fixes all of them.
 */
#include "ical/CICalendarClock.h"

#include <utility>

namespace iCal {

namespace {

CICalendarClock::Source& source() {
    static CICalendarClock::Source instance;
    return instance;
}

}  // namespace

std::time_t CICalendarClock::now() {
    return source() ? source()() : std::time(nullptr);
}

CICalendarDateTime CICalendarClock::nowUtc() {
    return CICalendarDateTime::utcAt(now());
}

CICalendarDateTime CICalendarClock::today() {
    return today(CICalendarTimezone());
}

CICalendarDateTime CICalendarClock::today(const CICalendarTimezone& zone) {
    return CICalendarDateTime::localDateAt(now(), zone);
}

void CICalendarClock::setSource(Source replacement) {
    source() = std::move(replacement);
}

}  // namespace iCal
