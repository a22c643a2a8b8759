#include "store/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace Qmsy::DB {

namespace {

Clock::Source& source() {
    static Clock::Source instance;
    return instance;
}

}  // namespace

int64_t Clock::nowMillis() {
    if (source()) {
        return source()();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

iCal::CICalendarDateTime Clock::nowUtc() {
    if (!isReplaced()) {
        return iCal::CICalendarDateTime::nowUtc();
    }
    const std::time_t now = static_cast<std::time_t>(nowMillis() / 1000);
    std::tm utcTime{};
    gmtime_r(&now, &utcTime);
    iCal::CICalendarDateTime result(utcTime.tm_year + 1900, utcTime.tm_mon + 1, utcTime.tm_mday,
                                    utcTime.tm_hour, utcTime.tm_min, utcTime.tm_sec);
    result.timezone.utc = true;
    result.timezone.tzid.clear();
    return result;
}

bool Clock::isReplaced() {
    return static_cast<bool>(source());
}

void Clock::setSource(Source replacement) {
    source() = std::move(replacement);
}

}  // namespace Qmsy::DB
