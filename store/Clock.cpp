/*
 * A function-local static source answers nowMillis once setSource installs one; while it is empty,
 * the system clock answers.
 */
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
    // Integer division drops the milliseconds: 1700000000999 ms becomes second 1700000000.
    return iCal::CICalendarDateTime::utcAt(static_cast<std::time_t>(nowMillis() / 1000));
}

bool Clock::isReplaced() {
    return static_cast<bool>(source());
}

void Clock::setSource(Source replacement) {
    source() = std::move(replacement);
}

}  // namespace Qmsy::DB
