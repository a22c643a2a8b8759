// The connection of a session made by openSession as the timer of an exchange can cut it.
#pragma once

#include <Poco/Buffer.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>

#include "net/CutReplyException.h"
#include "net/detail/ReplyFraming.h"

namespace Qmsy::Outbound::detail {

// The socket of a session's present connection, held as a duplicate descriptor of its own so
// that another thread may shut it down without racing the session's closing of it (a closed
// descriptor's number may be given to another file at once; the duplicate keeps the
// connection's until it is dropped here). Shared by a session, its socket and the timer of
// the session's exchange; every function is safe from several threads and throws nothing.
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
    // Cuts the exchange: the watched connection is shut down both ways, which ends at once
    // every wait on it (connecting, the TLS handshake, sending, receiving).
    void cut() noexcept;
    // Whether the exchange begun last was cut.
    bool isCut() const noexcept;
    // The limit of the exchange begun last.
    int64_t seconds() const noexcept;
    // Notes what a read of `asked` bytes of the connection gave: `received` 0 is its end (the
    // peer closed it, or a cut shut it down), and a reply being read then ends there; more
    // than 0 is a part of the reply, the first `received` bytes of `bytes`, counted against the
    // reply's limit.
    void noteRead(const void* bytes, int asked, int received) noexcept;
    // The most bytes a reply may take from the connection, its heads and framing included; 0
    // for no limit.
    void limitReply(std::uint64_t bytes) noexcept;
    // Whether the bytes read since the last forgetEnd (or begin) passed the limit.
    bool overLimit() const noexcept;
    std::uint64_t replyLimit() const noexcept;
    // Whether a read found the connection's end since the last forgetEnd (or begin).
    bool endSeen() const noexcept;
    // Whether a read gave any byte since the last forgetEnd (or begin).
    bool bytesSeen() const noexcept;
    // Whether a byte 0xFF came since the last forgetEnd (or begin), before the last `unread`
    // bytes read.
    bool byteFFBefore(std::uint64_t unread) const noexcept;
    // Forgets the end and the bytes seen and counted: a reply is awaited.
    void forgetEnd() noexcept;

  private:
    static constexpr std::uint64_t NO_BYTE_FF = UINT64_MAX;

    // REQUIRES: mutex_ held.
    void closeDuplicate() noexcept;

    mutable std::mutex mutex_;
    int duplicate_ = -1;
    bool cut_ = false;
    bool endSeen_ = false;
    bool bytesSeen_ = false;
    int64_t seconds_ = 0;
    std::uint64_t received_ = 0;
    // The count of bytes read before the first byte 0xFF; NO_BYTE_FF for none.
    std::uint64_t beforeFF_ = NO_BYTE_FF;
    std::uint64_t limit_ = 0;
};

// A plain stream socket that has its watch follow every descriptor it opens (at each connect)
// and forget it before the descriptor is closed, and tells it what every read gives. A read
// that passes the reply's limit throws Poco::DataFormatException (throwIfOverLimit).
class WatchedSocketImpl : public Poco::Net::StreamSocketImpl {
  public:
    explicit WatchedSocketImpl(std::shared_ptr<SocketWatch> watch);
    ~WatchedSocketImpl() override;
    void close() override;
    int receiveBytes(void* buffer, int length, int flags = 0) override;

  protected:
    void init(int af) override;

  private:
    std::shared_ptr<SocketWatch> watch_;
};

// What every session made by openSession offers the exchange's deadline.
class WatchedSession {
  public:
    virtual ~WatchedSession() = default;
    virtual SocketWatch& socketWatch() = 0;
};

// Throws Poco::TimeoutException naming the limit when the exchange of `watch` was cut.
void throwIfCut(const SocketWatch& watch);
// Throws Poco::DataFormatException naming the limit when the reply read passed it.
void throwIfOverLimit(const SocketWatch& watch);

// A session of the HTTP library (plain or TLS) whose connection `watch` follows: the
// descriptor of every connection it makes, also one through a proxy's tunnel. A failure of
// sending or receiving after the exchange was cut is reported as the time-out it is. Every
// request gets its own reply: a connection is made with nothing left from an earlier one, a
// request is never sent on a connection that still holds bytes of an earlier reply (the
// connection is made anew instead), and interim replies (1xx but 101) before the final one are
// passed over. Once the request went out whole, a reply that is none is reported as
// CutReplyException, the connection dropped: a head that the connection's end cut before its
// empty line (which the library reads as a whole head with an empty body), a connection that
// failed (reset, or a TLS connection closed without TLS's closing alert) while the head was
// awaited or read, a head that holds a byte 0xFF (which the library's head reader takes for
// the end of its input: the byte is lost, and the head ends there when a line break follows),
// and a head whose framing tells no end (requireReadableFraming). A status that is no HTTP
// status throws Poco::Net::MessageException, the connection dropped, and one the library's
// status type does not hold is made one it holds (requireHttpStatus) before anything reads it.
// Bytes past the watch's reply limit throw Poco::DataFormatException, the connection dropped. Only
// the end of a connection whose socket tells it is seen, so a session whose library makes a socket
// of its own (TLS over a proxy's tunnel) makes it in connectSocket instead. A chunked body is read
// by ChunkedBody, to the end of its trailer section.
template <class Session>
class Watched : public Session, public WatchedSession, private ReplyBytes {
  public:
    template <class... Arguments>
    explicit Watched(std::shared_ptr<SocketWatch> watch, Arguments&&... arguments)
        : Session(std::forward<Arguments>(arguments)...), watch_(std::move(watch)) {}

    SocketWatch& socketWatch() override { return *watch_; }

    std::ostream& sendRequest(Poco::Net::HTTPRequest& request) override {
        bodyExpected_ = request.getMethod() != Poco::Net::HTTPRequest::HTTP_HEAD;
        if (this->connected() && holdsUnreadBytes()) {
            Session::reset();
        }
        return reportingCut([&]() -> std::ostream& { return Session::sendRequest(request); });
    }

    std::istream& receiveResponse(Poco::Net::HTTPResponse& response) override {
        watch_->forgetEnd();
        chunked_.reset();
        // A failure of sending, which the session keeps and throws first, is no failure of
        // the reply.
        const bool sentWhole = this->networkException() == nullptr;
        std::istream* body = nullptr;
        do {
            body = &receiveHead(response, sentWhole);
        } while (isInterim(response.getStatus()));
        requireFraming(response);
        if (hasBody(response, bodyExpected_) &&
            response.has(Poco::Net::HTTPMessage::TRANSFER_ENCODING)) {
            chunked_ = std::make_unique<ChunkedBody>(static_cast<ReplyBytes&>(*this));
            return *chunked_;
        }
        return *body;
    }

  protected:
    void connect(const Poco::Net::SocketAddress& address) override {
        reportingCut([&] { connectSocket(address); });
        // Whatever was left of a reply on the connection before is not this connection's.
        Poco::Buffer<char> stale(0);
        this->drainBuffer(stale);
        // A tunnel through a proxy is a socket made apart from the session's first one.
        watch_->watch(this->socket().impl()->sockfd());
    }

    // Connects the session to `address` (the peer's, or the proxy's), as the library does.
    virtual void connectSocket(const Poco::Net::SocketAddress& address) {
        Session::connect(address);
    }

    const std::shared_ptr<SocketWatch>& sharedWatch() const { return watch_; }

  private:
    int nextByte() override {
        if (this->buffered() == 0) {
            this->refill();
        }
        // The library's byte is a char, which may be signed.
        return this->buffered() == 0 ? -1 : static_cast<unsigned char>(Session::get());
    }
    int readBytes(char* buffer, std::streamsize length) override {
        return this->read(buffer, length);
    }

    // Whether bytes that came after the last reply wait on the connection, in the session's
    // buffer or the socket's (decrypted, over TLS).
    bool holdsUnreadBytes() {
        try {
            return this->buffered() > 0 || this->socket().available() > 0;
        } catch (const Poco::Exception&) {
            return true;
        }
    }

    // The next head of the reply, as the library reads it (passing over 100 Continue), with
    // the stream of its body.
    std::istream& receiveHead(Poco::Net::HTTPResponse& response, bool sentWhole) {
        std::istream& body = reportingCut([&]() -> std::istream& {
            try {
                return Session::receiveResponse(response);
            } catch (const Poco::Net::NoMessageException&) {
                // The library reads a byte 0xFF first as a connection that ended unanswered.
                throwIfHeadUnread();
                throw;
            } catch (const Poco::TimeoutException&) {
                throw;
            } catch (const Poco::Exception& e) {
                // A status line cut short fails the library's reading of it.
                throwIfCut(*watch_);
                if (watch_->overLimit()) {
                    Session::reset();
                    throw;
                }
                throwIfHeadUnread();
                throwIfHeadCut();
                if (sentWhole && this->networkException() != nullptr) {
                    dropAndThrow(CutReplyException(
                        "the connection failed before the reply's head ended: " + e.displayText()));
                }
                // The library fails on a Content-Length that is no number.
                if (sentWhole) {
                    requireStatus(response);
                    requireFraming(response);
                }
                throw;
            }
        });
        throwIfCut(*watch_);
        // The library's reading of a head takes a failure of the connection for its end.
        if (watch_->overLimit()) {
            Session::reset();
            throwIfOverLimit(*watch_);
        }
        throwIfHeadUnread();
        throwIfHeadCut();
        requireStatus(response);
        return body;
    }

    // Throws Poco::Net::MessageException, the connection dropped, when the status of `response`
    // is no HTTP status; makes it one the library holds (requireHttpStatus).
    void requireStatus(Poco::Net::HTTPResponse& response) {
        try {
            requireHttpStatus(response);
        } catch (const Poco::Net::MessageException&) {
            Session::reset();
            throw;
        }
    }

    // Throws CutReplyException, the connection dropped, when the heads read so far held a byte
    // 0xFF. Every byte of the reply went through the watch: a request is sent with nothing
    // buffered.
    void throwIfHeadUnread() {
        if (watch_->byteFFBefore(static_cast<std::uint64_t>(this->buffered()))) {
            dropAndThrow(CutReplyException("the reply's head holds a byte 0xFF"));
        }
    }

    // Throws CutReplyException, the connection dropped, when the head just read was cut.
    void throwIfHeadCut() {
        if (watch_->endSeen()) {
            dropAndThrow(CutReplyException("the connection ended before the reply's head did"));
        }
    }

    // Throws CutReplyException, the connection dropped, when the body of `response` has a
    // framing that tells no end.
    void requireFraming(const Poco::Net::HTTPResponse& response) {
        if (!hasBody(response, bodyExpected_)) {
            return;
        }
        try {
            requireReadableFraming(response);
        } catch (const CutReplyException& e) {
            dropAndThrow(e);
        }
    }

    [[noreturn]] void dropAndThrow(const CutReplyException& failure) {
        Session::reset();
        throw failure;
    }

    // `call`'s result; a failure of the library in it, once the exchange was cut, is thrown
    // as the time-out.
    template <class Call>
    decltype(auto) reportingCut(Call call) {
        try {
            return call();
        } catch (const Poco::Exception&) {
            throwIfCut(*watch_);
            throw;
        }
    }

    std::shared_ptr<SocketWatch> watch_;
    bool bodyExpected_ = true;
    std::unique_ptr<ChunkedBody> chunked_;
};

}  // namespace Qmsy::Outbound::detail
