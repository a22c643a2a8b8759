// What an exchange with another system goes over.
#pragma once

#include <Poco/Timespan.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Poco::Net {
class HTTPRequest;
class HTTPResponse;
}  // namespace Poco::Net

namespace Qmsy::Outbound {

// A way to another system for its requests: a connection to the peer (Connection), or a program
// run in its place (the groupware client's local transport). Outbound::exchange drives one
// Exchange of it per request, in the order every client keeps.
class Transport {
  public:
    // One request and its reply on the transport, from the request's first byte to the reply's
    // last, ended by its destruction. Its calls come in this order: send, pause, receiveHead,
    // then receiveBody or nothing (the body left unread).
    class Exchange {
      public:
        virtual ~Exchange() = default;
        // Sends the request with `body`: true when it went out whole; false when the way failed
        // after it began to write, whose failure receiveHead then throws. Throws, with nothing
        // sent, when the way cannot be made (a connection refused, a TLS handshake that failed,
        // a proxy's refusal, the deadline). REQUIRES: the request's Content-Length is the size
        // of `body` (or it has none, for an empty body): the peer reads that many bytes as the
        // body and the next request from the bytes after them.
        virtual bool send(const std::string& body) = 0;
        // Waits `milliseconds` (none for 0 or less), not counted against the exchange's time-out.
        virtual void pause(int32_t milliseconds) = 0;
        // Reads the reply's final head into `response`; returns its status as the peer sent it
        // (heldStatus, ReplyReader.h). Throws as ReplyReader::readHead.
        virtual int receiveHead(Poco::Net::HTTPResponse& response) = 0;
        // The reply's whole body. Throws as ReplyReader::readBody.
        virtual std::string receiveBody() = 0;
        // Whether the request went on a connection kept alive from an earlier request.
        virtual bool reused() const = 0;
        // Whether any byte of the reply came (ReplyReader::begun).
        virtual bool replyBegun() const = 0;
    };

    virtual ~Transport() = default;

    // Starts the exchange of `request` (which it may complete: its Host), whose
    // body may hold `maxBody` bytes; with `fresh`, on a connection no earlier request used.
    // `request` must outlive the exchange.
    virtual std::unique_ptr<Exchange> start(Poco::Net::HTTPRequest& request, std::size_t maxBody,
                                            bool fresh) = 0;

    // The time one whole exchange may take (60 seconds unless set); none for 0 or less.
    const Poco::Timespan& getTimeout() const { return timeout_; }
    void setTimeout(const Poco::Timespan& timeout) { timeout_ = timeout; }

  protected:
    Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

  private:
    Poco::Timespan timeout_{60, 0};
};

}  // namespace Qmsy::Outbound
