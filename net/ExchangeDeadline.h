// One deadline for a whole exchange with another system.
#pragma once

#include <Poco/Timespan.h>

#include <cstdint>
#include <memory>

namespace Qmsy::Outbound {

namespace detail {
class SocketWatch;
}

// Made as a local object before a request is sent and ended after its reply is read: from
// then on the connection (made anew or kept alive, through a proxy's tunnel too), the TLS
// handshake, the request and the reply's heads and whole body must all be done within `limit`,
// counted once for the whole exchange and not per read, so that a peer sending a byte now and
// then cannot hold the exchange past it. When the time is up, the connection `watch` follows is
// shut down: the wait in progress ends, and what waited reports the cut (throwIfCut). A limit of
// 0 or less sets no deadline.
//
// The deadline is watched by a thread of its own, which blocks every signal.
class ExchangeDeadline {
  public:
    // Throws Poco::SystemException when the watching thread cannot be started.
    ExchangeDeadline(detail::SocketWatch& watch, const Poco::Timespan& limit);
    ~ExchangeDeadline();
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    // The client's pause between sending and reading (Outbound::pause) of `milliseconds`, which
    // the deadline does not count.
    void pause(int32_t milliseconds);

  private:
    class Timer;

    std::unique_ptr<Timer> timer_;
};

}  // namespace Qmsy::Outbound
