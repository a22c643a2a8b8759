/*
 * Shares one connection's socket between the thread running an exchange and the thread enforcing
 * its deadline, every member behind one mutex. begin resets the cut flag and the limit for each
 * exchange, watch swaps in a duplicate of the connection's present descriptor, cut shuts that
 * socket down so blocked calls return, and throwIfCut then turns a cut into a TimeoutException
 * naming the limit. A cut made before watch still reaches the connection, because watch shuts the
 * new duplicate down at once.
 */
#include "net/detail/SocketWatch.h"

#include <Poco/Exception.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace Qmsy::Outbound::detail {

// Closes only the duplicate; the connection's own descriptor is left as it is.
SocketWatch::~SocketWatch() {
    closeDuplicate();
}

void SocketWatch::begin(int64_t seconds) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Leaves the watched duplicate alone, so a connection watched before begin stays watched.
    cut_ = false;
    seconds_ = seconds;
}

void SocketWatch::watch(int descriptor) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    // At most one duplicate is held: the previous one is closed before the next is made.
    closeDuplicate();
    if (descriptor < 0) {
        return;
    }
    // dup gives -1 when it fails, which leaves nothing watched.
    duplicate_ = ::dup(descriptor);
    if (cut_ && duplicate_ >= 0) {
        ::shutdown(duplicate_, SHUT_RDWR);
    }
}

void SocketWatch::forget() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    closeDuplicate();
}

void SocketWatch::cut() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    cut_ = true;
    // shutdown acts on the socket that both descriptors share, so the connection's own waits end
    // too; closing the duplicate would not reach them.
    if (duplicate_ >= 0) {
        ::shutdown(duplicate_, SHUT_RDWR);
    }
}

bool SocketWatch::isCut() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return cut_;
}

int64_t SocketWatch::seconds() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seconds_;
}

void SocketWatch::closeDuplicate() noexcept {
    if (duplicate_ >= 0) {
        ::close(duplicate_);
        duplicate_ = -1;
    }
}

void throwIfCut(const SocketWatch& watch) {
    // Example: a cut exchange begun with 60 seconds throws "no whole exchange within the time-out
    // of 60 seconds".
    if (watch.isCut()) {
        throw Poco::TimeoutException("no whole exchange within the time-out of " +
                                     std::to_string(watch.seconds()) + " seconds");
    }
}

}  // namespace Qmsy::Outbound::detail
