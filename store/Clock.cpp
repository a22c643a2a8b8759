#include "store/Clock.h"

#include <chrono>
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

bool Clock::isReplaced() {
    return static_cast<bool>(source());
}

void Clock::setSource(Source replacement) {
    source() = std::move(replacement);
}

}  // namespace Qmsy::DB
