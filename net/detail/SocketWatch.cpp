#include "net/detail/SocketWatch.h"

#include <Poco/Exception.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace Qmsy::Outbound::detail {

SocketWatch::~SocketWatch() {
    closeDuplicate();
}

void SocketWatch::begin(int64_t seconds) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    cut_ = false;
    endSeen_ = false;
    bytesSeen_ = false;
    received_ = 0;
    beforeFF_ = NO_BYTE_FF;
    seconds_ = seconds;
}

void SocketWatch::watch(int descriptor) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    closeDuplicate();
    if (descriptor < 0) {
        return;
    }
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

void SocketWatch::noteRead(const void* bytes, int asked, int received) noexcept {
    if (asked <= 0 || received < 0) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (received == 0) {
        endSeen_ = true;
        return;
    }
    bytesSeen_ = true;
    const void* ff = std::memchr(bytes, 0xFF, static_cast<std::size_t>(received));
    if (ff != nullptr && beforeFF_ == NO_BYTE_FF) {
        beforeFF_ = received_ + static_cast<std::uint64_t>(static_cast<const char*>(ff) -
                                                           static_cast<const char*>(bytes));
    }
    received_ += static_cast<std::uint64_t>(received);
}

void SocketWatch::limitReply(std::uint64_t bytes) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    limit_ = bytes;
}

bool SocketWatch::overLimit() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return limit_ > 0 && received_ > limit_;
}

std::uint64_t SocketWatch::replyLimit() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

bool SocketWatch::endSeen() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return endSeen_;
}

bool SocketWatch::bytesSeen() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytesSeen_;
}

bool SocketWatch::byteFFBefore(std::uint64_t unread) const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return beforeFF_ != NO_BYTE_FF && beforeFF_ + unread < received_;
}

void SocketWatch::forgetEnd() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    endSeen_ = false;
    bytesSeen_ = false;
    received_ = 0;
    beforeFF_ = NO_BYTE_FF;
}

void SocketWatch::closeDuplicate() noexcept {
    if (duplicate_ >= 0) {
        ::close(duplicate_);
        duplicate_ = -1;
    }
}

WatchedSocketImpl::WatchedSocketImpl(std::shared_ptr<SocketWatch> watch)
    : watch_(std::move(watch)) {}

WatchedSocketImpl::~WatchedSocketImpl() {
    // The base class closes the descriptor without calling close() here.
    watch_->forget();
}

void WatchedSocketImpl::close() {
    watch_->forget();
    Poco::Net::StreamSocketImpl::close();
}

int WatchedSocketImpl::receiveBytes(void* buffer, int length, int flags) {
    const int received = Poco::Net::StreamSocketImpl::receiveBytes(buffer, length, flags);
    watch_->noteRead(buffer, length, received);
    throwIfOverLimit(*watch_);
    return received;
}

void WatchedSocketImpl::init(int af) {
    Poco::Net::StreamSocketImpl::init(af);
    watch_->watch(sockfd());
}

void throwIfCut(const SocketWatch& watch) {
    if (watch.isCut()) {
        throw Poco::TimeoutException("no whole exchange within the time-out of " +
                                     std::to_string(watch.seconds()) + " seconds");
    }
}

void throwIfOverLimit(const SocketWatch& watch) {
    if (watch.overLimit()) {
        throw Poco::DataFormatException("reply larger than " + std::to_string(watch.replyLimit()) +
                                        " bytes");
    }
}

}  // namespace Qmsy::Outbound::detail
