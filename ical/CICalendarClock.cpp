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
    const std::time_t seconds = now();
    std::tm utcTime{};
    gmtime_r(&seconds, &utcTime);
    CICalendarDateTime result(utcTime.tm_year + 1900, utcTime.tm_mon + 1, utcTime.tm_mday,
                              utcTime.tm_hour, utcTime.tm_min, utcTime.tm_sec);
    result.timezone.utc = true;
    result.timezone.tzid.clear();
    return result;
}

CICalendarDateTime CICalendarClock::today() {
    return today(CICalendarTimezone());
}

CICalendarDateTime CICalendarClock::today(const CICalendarTimezone& zone) {
    const std::time_t seconds = now();
    std::tm localTime{};
    localtime_r(&seconds, &localTime);
    CICalendarDateTime result(localTime.tm_year + 1900, localTime.tm_mon + 1, localTime.tm_mday, 0,
                              0, 0, zone);
    result.dateOnly = true;
    return result;
}

void CICalendarClock::setSource(Source replacement) {
    source() = std::move(replacement);
}

}  // namespace iCal
