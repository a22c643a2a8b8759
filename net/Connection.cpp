/*
 * Provides an HTTP/1.1 transport over one socket to a host, plain or TLS, directly or through a
 * proxy. start makes a SocketExchange. Its send reuses the open connection when mayCarryRequest
 * allows it, and otherwise connects anew. A ReplyReader then reads the reply through fill,
 * nextByte and readBytes out of buffer_, whose next_ and end_ mark the bytes not yet taken. watch_
 * follows the socket's descriptor, so a deadline that cuts the connection surfaces as throwIfCut's
 * exception. drop resets all socket state, and tlsSession_ is offered again on the next TLS
 * connect.
 */
#include "net/Connection.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "net/ExchangeDeadline.h"
#include "net/ReplyReader.h"
#include "net/SettingUri.h"
#include "net/TlsContext.h"
#include "net/detail/HttpLibrary.h"

namespace Qmsy::Outbound {

// One request and its reply on the connection. Its deadline starts with it; the connection is
// dropped when it ends, unless the reply was read whole and asked to keep it alive.
class Connection::SocketExchange final : public Transport::Exchange {
  public:
    // The deadline is built in place with the connection's watch and timeout, so its clock starts
    // when start() makes the exchange.
    SocketExchange(Connection& connection, Poco::Net::HTTPRequest& request, std::size_t maxBody,
                   bool fresh)
        : connection_(connection),
          request_(request),
          maxBody_(maxBody),
          fresh_(fresh),
          deadline_(std::in_place, connection.watch_, connection.getTimeout()) {}

    ~SocketExchange() override {
        deadline_.reset();
        // Drops the connection when the reply was not read whole with keep-alive, or when the
        // watch cut it; otherwise the next exchange can reuse it.
        if (!kept_ || connection_.watch_.isCut()) {
            connection_.drop();
        }
    }

    SocketExchange(const SocketExchange&) = delete;
    SocketExchange& operator=(const SocketExchange&) = delete;

    bool send(const std::string& body) override {
        // A fresh exchange always gets a new connection, and a stale or unclean one is dropped
        // before use.
        if (fresh_ || !connection_.mayCarryRequest()) {
            connection_.drop();
        }
        // Whether the request goes over an already open connection; the reader and reused() report
        // it.
        reused_ = connection_.connected();
        if (!reused_) {
            // A connect failure propagates straight from send, unlike a write failure.
            connection_.connect();
        }
        const std::string head = connection_.headOf(request_);
        try {
            connection_.write(head + body);
        } catch (const Poco::Exception&) {
            // The write failure is kept and rethrown by receiveHead, so the caller meets it at its
            // first read.
            sendFailure_ = std::current_exception();
            return false;
        }
        return true;
    }

    void pause(int32_t milliseconds) override { deadline_->pause(milliseconds); }

    int receiveHead(Poco::Net::HTTPResponse& response) override {
        if (sendFailure_) {
            std::rethrow_exception(sendFailure_);
        }
        // The reader takes the bytes of this connection and expects a body unless the method is
        // HEAD, up to maxBody.
        reader_.emplace(static_cast<detail::ReplyBytes&>(connection_),
                        request_.getMethod() != Poco::Net::HTTPRequest::HTTP_HEAD, maxBody_,
                        reused_);
        return reader_->readHead(response);
    }

    std::string receiveBody() override {
        // Requires receiveHead first, because reader_ is only created there.
        std::string body = reader_->readBody();
        connection_.keepTlsSession();
        // Idle time for mayCarryRequest counts from the end of the last reply.
        connection_.lastUse_.update();
        kept_ = reader_->keepsConnection();
        return body;
    }

    bool reused() const override { return reused_; }
    // False before receiveHead, since reader_ is still empty then.
    bool replyBegun() const override { return reader_ && reader_->begun(); }

  private:
    Connection& connection_;
    Poco::Net::HTTPRequest& request_;
    std::size_t maxBody_;
    bool fresh_;
    std::optional<ExchangeDeadline> deadline_;
    std::optional<ReplyReader> reader_;
    bool reused_ = false;
    bool kept_ = false;
    std::exception_ptr sendFailure_;
};

Proxy Proxy::fromUri(const std::string& uri, const std::string& user, const std::string& password) {
    Proxy proxy;
    if (!uri.empty()) {
        const Poco::URI parsed = parseSettingUri("the proxy setting", uri);
        proxy.host = parsed.getHost();
        proxy.port = parsed.getPort();
    }
    proxy.user = user;
    proxy.password = password;
    return proxy;
}

std::unique_ptr<Connection> Connection::open(const Poco::URI& uri) {
    const std::string& scheme = uri.getScheme();
    // A parsed URI holds its scheme in lower case, so "HTTPS" also matches here.
    if (scheme != "http" && scheme != "https") {
        return nullptr;
    }
    return std::unique_ptr<Connection>(
        new Connection(uri.getHost(), uri.getPort(), scheme == "https"));
}

std::unique_ptr<Connection> Connection::open(const Poco::URI& uri, const Proxy& proxy,
                                             const Poco::Timespan& timeout) {
    std::unique_ptr<Connection> connection = open(uri);
    if (connection) {
        connection->setTimeout(timeout);
        connection->setProxy(proxy);
    }
    return connection;
}

Connection::Connection(std::string host, std::uint16_t port, bool tls)
    : host_(std::move(host)),
      port_(port),
      tls_(tls),
      context_(tls ? clientTlsContext() : Poco::Net::Context::Ptr()),
      buffer_(BUFFER_BYTES) {}

Connection::~Connection() {
    drop();
}

void Connection::setProxy(const Proxy& proxy) {
    // An unusable proxy leaves the earlier one in place, and a default Proxy means no proxy.
    if (proxy.isUsable()) {
        proxy_ = proxy;
    }
}

std::unique_ptr<Transport::Exchange> Connection::start(Poco::Net::HTTPRequest& request,
                                                       std::size_t maxBody, bool fresh) {
    return std::make_unique<SocketExchange>(*this, request, maxBody, fresh);
}

bool Connection::mayCarryRequest() {
    // The connection may be reused only while it is connected, idle under KEEP_ALIVE_IDLE seconds,
    // holding no unread buffered bytes, and with nothing waiting on the socket according to
    // detail::somethingWaits.
    return connected_ &&
           !lastUse_.isElapsed(Poco::Timespan(KEEP_ALIVE_IDLE, 0).totalMicroseconds()) &&
           next_ == end_ && !detail::somethingWaits(tcp_, socket_, tls_);
}

void Connection::drop() noexcept {
    // The watch lets go of the descriptor before the socket closes.
    watch_.forget();
    if (connected_) {
        try {
            socket_.close();
        } catch (const Poco::Exception&) {
            // The closing alert could not be sent; the descriptor is closed all the same.
        }
    }
    connected_ = false;
    // The sockets are replaced by empty ones and the buffer indexes are zeroed, so any bytes left
    // over are discarded.
    socket_ = Poco::Net::StreamSocket();
    tcp_ = Poco::Net::StreamSocket();
    next_ = 0;
    end_ = 0;
}

void Connection::connect() {
    // setProxy keeps only usable proxies, so the port cast below stays within 0 to 65535.
    const bool proxied = !proxy_.host.empty();
    try {
        tcp_ = proxied ? connectTcp(proxy_.host, static_cast<std::uint16_t>(proxy_.port))
                       : connectTcp(host_, port_);
        socket_ = tcp_;
        // This is set before the tunnel and the handshake, so a failure in either still leaves the
        // TCP socket for drop to close.
        connected_ = true;
        if (tls_) {
            if (proxied) {
                openTunnel();
            }
            // TLS goes over tcp_ (the direct socket or the proxy's tunnel), checks the peer
            // against host_, and offers the kept session.
            socket_ = Poco::Net::SecureStreamSocket::attach(tcp_, host_, context_, tlsSession_);
        }
    } catch (const Poco::Exception&) {
        rethrowCut();
    }
    // Only a successful connect counts as use.
    lastUse_.update();
}

Poco::Net::StreamSocket Connection::connectTcp(const std::string& host, std::uint16_t port) {
    const Poco::Net::SocketAddress address(host, port);
    Poco::Net::StreamSocket socket(address.family());
    watch_.watch(socket.impl()->sockfd());
    const Poco::Timespan& timeout = getTimeout();
    // A zero timeout connects without a limit, and the same timeout then bounds every receive and
    // send.
    if (timeout.totalMicroseconds() > 0) {
        socket.connect(address, timeout);
    } else {
        socket.connect(address);
    }
    socket.setReceiveTimeout(timeout);
    socket.setSendTimeout(timeout);
    socket.setNoDelay(true);
    return socket;
}

void Connection::openTunnel() {
    // The target is in authority form, for example "gw.example:443".
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_CONNECT,
                                   host_ + ":" + std::to_string(port_),
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.set("Proxy-Connection", "keep-alive");
    request.set("Host", host_);
    if (!proxy_.user.empty()) {
        Poco::Net::HTTPBasicCredentials(proxy_.user, proxy_.password).proxyAuthenticate(request);
    }
    std::ostringstream head;
    request.write(head);
    write(head.str());
    Poco::Net::HTTPResponse response;
    // Reads the head only, with no body expected and no size cap.
    ReplyReader reader(*this, false, 0, false);
    reader.readHead(response);
    // Any status other than 200 fails, even another 2xx.
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        throw Poco::Net::HTTPException("Cannot establish proxy connection", response.getReason());
    }
    // The TLS socket reads tcp_ directly rather than buffer_, so bytes already buffered here would
    // be lost to it.
    if (next_ != end_) {
        throw Poco::Net::HTTPException("the proxy wrote more than its answer to CONNECT");
    }
}

std::string Connection::headOf(Poco::Net::HTTPRequest& request) {
    if (!request.has(Poco::Net::HTTPRequest::HOST)) {
        // The Host header is only added when the caller did not set one.
        request.setHost(host_, port_);
    }
    std::string target = request.getURI();
    if (!tls_ && !proxy_.host.empty()) {
        target = "http://" + host_ + ":" + std::to_string(port_) + target;
        if (!proxy_.user.empty()) {
            Poco::Net::HTTPBasicCredentials(proxy_.user, proxy_.password)
                .proxyAuthenticate(request);
        }
    }
    std::ostringstream head;
    head << request.getMethod() << ' ' << target << ' ' << request.getVersion() << "\r\n";
    // Only the header fields come from the request, because the request line above carries the
    // rewritten target.
    request.Poco::Net::MessageHeader::write(head);
    head << "\r\n";
    return head.str();
}

void Connection::write(const std::string& bytes) {
    try {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // Each send is at most 1048576 bytes, which keeps the length within an int.
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20));
            const int n = socket_.sendBytes(bytes.data() + sent, chunk);
            // A send that takes no bytes is treated as a failure rather than retried.
            if (n <= 0) {
                throw Poco::Net::NetException("the connection took no more bytes");
            }
            sent += static_cast<std::size_t>(n);
        }
    } catch (const Poco::Exception&) {
        rethrowCut();
    }
}

int Connection::fill() {
    int read = 0;
    try {
        read = socket_.receiveBytes(buffer_.data(), static_cast<int>(buffer_.size()));
    } catch (const Poco::Exception&) {
        rethrowCut();
    }
    // A connection shut down at the deadline ends as if the peer had closed it.
    detail::throwIfCut(watch_);
    // A read of 0 or less leaves the buffer empty and returns 0 as the end of the stream.
    next_ = 0;
    end_ = read > 0 ? static_cast<std::size_t>(read) : 0;
    return read > 0 ? read : 0;
}

int Connection::nextByte() {
    // Returns -1 at the end of the stream.
    if (next_ == end_ && fill() == 0) {
        return -1;
    }
    // The unsigned cast keeps bytes of 0x80 and above from reading as negative, so they are not
    // mistaken for -1.
    return static_cast<unsigned char>(buffer_[next_++]);
}

int Connection::readBytes(char* buffer, std::streamsize length) {
    // Fills only when the buffer is empty.
    if (next_ == end_ && fill() == 0) {
        return 0;
    }
    // Returns no more than what is buffered, so the result can be shorter than length even before
    // the end of the stream.
    const std::size_t taken = std::min(end_ - next_, static_cast<std::size_t>(length));
    std::memcpy(buffer, buffer_.data() + next_, taken);
    next_ += taken;
    return static_cast<int>(taken);
}

// Must be called from within a catch handler: a cut at the deadline takes precedence, and
// otherwise the current exception is rethrown.
void Connection::rethrowCut() const {
    detail::throwIfCut(watch_);
    throw;
}

void Connection::keepTlsSession() {
    if (!tls_ || !connected_) {
        return;
    }
    // Keeps the latest session the peer gave, and an empty one never replaces it, so the next
    // connect can offer it for resumption.
    Poco::Net::Session::Ptr current = Poco::Net::SecureStreamSocket(socket_).currentSession();
    if (!current.isNull()) {
        tlsSession_ = std::move(current);
    }
}

}  // namespace Qmsy::Outbound
