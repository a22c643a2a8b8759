// One deadline for a whole exchange with another system.
#pragma once

#include <cstdint>
#include <memory>

namespace Poco::Net {
class HTTPClientSession;
}

namespace Qmsy::Outbound {

// Made as a local object before a request is sent and ended after its reply is read: from
// then on the connection (made anew or kept alive), the TLS handshake, the request and the
// reply's status line, header and whole body must all be done within the session's time-out
// (HTTPClientSession::getTimeout), counted once for the whole exchange and not per read, so
// that a peer sending a byte now and then cannot hold the exchange past it. When the time is
// up, the connection is shut down: the wait in progress ends, and the session's sending or
// receiving, or readReply, throws Poco::TimeoutException; the session is reset when the
// object ends. A time-out of 0 or less sets no deadline, and so does a session not made by
// openSession (the local transport and a test's sessions bound themselves). Through a proxy
// to an HTTPS peer, the tunnel's set-up (the CONNECT exchange and the handshake) is bounded
// per read only; the deadline holds from the tunnel's first use on.
//
// The deadline is watched by a thread of its own, which blocks every signal.
class ExchangeDeadline {
  public:
    // Throws Poco::SystemException when the watching thread cannot be started.
    explicit ExchangeDeadline(Poco::Net::HTTPClientSession& session);
    ~ExchangeDeadline();
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    // The client's pause between sending and reading (Outbound::pause) of `milliseconds`, which
    // the deadline does not count.
    void pause(int32_t milliseconds);

  private:
    class Timer;

    Poco::Net::HTTPClientSession& session_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace Qmsy::Outbound
