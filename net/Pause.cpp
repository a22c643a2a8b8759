/*
 * Sleeps the calling thread for any count above zero, or hands that count to the process-wide
 * sleeper a test set.
 */
#include "net/Pause.h"

#include <chrono>
#include <thread>
#include <utility>

namespace Qmsy::Outbound {

namespace {

Sleeper& sleeper() {
    static Sleeper instance;
    return instance;
}

}  // namespace

void pause(int32_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    // An empty std::function tests false, so clearing the sleeper restores real sleeping.
    if (sleeper()) {
        sleeper()(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void setSleeperForTesting(Sleeper replacement) {
    sleeper() = std::move(replacement);
}

}  // namespace Qmsy::Outbound
