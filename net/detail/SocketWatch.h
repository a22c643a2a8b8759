// The connection an exchange's deadline shuts down when its time is up.
#pragma once

#include <cstdint>
#include <mutex>

namespace Qmsy::Outbound::detail {

// The socket of a connection's present descriptor, held as a duplicate descriptor of its own so
// that the deadline's thread may shut it down without racing the connection's closing of it (a
// closed descriptor's number may be given to another file at once; the duplicate keeps the
// connection's until it is dropped here). Every function is safe from several threads and
// throws nothing.
class SocketWatch {
  public:
    SocketWatch() = default;
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // Starts an exchange limited to `seconds`: not cut yet.
    void begin(int64_t seconds) noexcept;
    // Watches the connection of `descriptor` instead of the one watched so far; shuts it down at
    // once when the exchange was already cut. A descriptor that cannot be duplicated (none
    // left) is not watched.
    void watch(int descriptor) noexcept;
    // Stops watching; the duplicate is closed.
    void forget() noexcept;
    // Cuts the exchange: the watched connection is shut down both ways, which ends at once every
    // wait on it (connecting, the TLS handshake, sending, receiving).
    void cut() noexcept;
    // Whether the exchange begun last was cut.
    bool isCut() const noexcept;
    // The limit of the exchange begun last.
    int64_t seconds() const noexcept;

  private:
    // REQUIRES: mutex_ held.
    void closeDuplicate() noexcept;

    mutable std::mutex mutex_;
    int duplicate_ = -1;
    bool cut_ = false;
    int64_t seconds_ = 0;
};

// Throws Poco::TimeoutException naming the limit when the exchange of `watch` was cut.
void throwIfCut(const SocketWatch& watch);

}  // namespace Qmsy::Outbound::detail
