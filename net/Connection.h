// The one owner of a connection to another system, on every path: plain, TLS, through a proxy.
#pragma once

#include <Poco/Net/Context.h>
#include <Poco/Net/Session.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timestamp.h>
#include <Poco/URI.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Transport.h"
#include "net/detail/ReplyFraming.h"
#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

// A proxy in front of the peer, as a client's settings give it.
struct Proxy {
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;

    // The host and port (explicit, else the well-known port of its scheme) of `uri`, with
    // `user` and `password`; a proxy without host for an empty `uri`. Throws
    // Poco::SyntaxException when `uri` cannot be parsed (parseSettingUri).
    static Proxy fromUri(const std::string& uri, const std::string& user,
                         const std::string& password);
    // True when it names a host and a port from 0 to 65535; only then is it used.
    bool isUsable() const { return !host.empty() && port >= 0 && port <= 65535; }
};

// The connection to the peer that a URI names, kept alive from one request to the next, and the
// one place that makes it, drops it and tells whether it may carry another request. It owns the
// TCP socket (to the peer, or to the proxy), over TLS the TLS socket over it (through a proxy,
// over the tunnel that a CONNECT request opens), the bytes read from it that no reply has taken,
// and the TLS session a new connection offers to resume. Every request and reply goes through an
// exchange of it (start; Outbound::exchange), which reads the reply with a ReplyReader, holds the
// whole exchange to the time-out (ExchangeDeadline), and drops the connection unless the reply
// was read whole and asked to keep it. The descriptor, the socket and the TLS socket share one
// timeout per read and write, the transport's time-out. Not safe for several threads.
class Connection final : public Transport, private detail::ReplyBytes {
  public:
    // An unconnected connection to the host and port (explicit, else the scheme's well-known one)
    // of `uri`: plain for the scheme "http", TLS over clientTlsContext() for "https" (a parsed URI
    // keeps its scheme in lower case); empty for any other scheme.
    static std::unique_ptr<Connection> open(const Poco::URI& uri);
    // open, with `timeout` and, when it is usable, `proxy`.
    static std::unique_ptr<Connection> open(const Poco::URI& uri, const Proxy& proxy,
                                            const Poco::Timespan& timeout);
    ~Connection() override;

    // Goes through `proxy` from the next connection on, when it is usable (HTTP Basic towards
    // the proxy when its user is not empty); an unusable proxy changes nothing. Plain requests
    // go to the proxy with the peer's absolute URI; TLS goes through a CONNECT tunnel.
    void setProxy(const Proxy& proxy);
    // The proxy last set; a proxy without host for none.
    const Proxy& proxy() const { return proxy_; }
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    bool isTls() const { return tls_; }

    // Whether a connection is open.
    bool connected() const { return connected_; }
    // Whether a request may go on the open connection now: it was not idle longer than
    // KEEP_ALIVE_IDLE, and nothing waits on it (asked without waiting: bytes of any kind, or its
    // end, on the descriptor as well as in every buffer above it; TLS records that carry no
    // application data, a session ticket or a key update, are taken in and do not count).
    // False when no connection is open. Never throws.
    bool mayCarryRequest();
    // Closes the connection, if one is open (over TLS with TLS's closing alert, when it can
    // still be sent), and forgets every byte read from it; the TLS session is kept for the
    // next. Whatever ends a connection ends it here.
    void drop() noexcept;

    std::unique_ptr<Exchange> start(Poco::Net::HTTPRequest& request, std::size_t maxBody,
                                    bool fresh) override;

    // Longest a kept-alive connection stays unused and is still reused, in seconds: servers
    // commonly close theirs after 5 to 15 idle seconds.
    static constexpr int KEEP_ALIVE_IDLE = 8;
    // The most bytes one read of the connection takes in.
    static constexpr std::size_t BUFFER_BYTES = 8192;

  private:
    class SocketExchange;

    Connection(std::string host, std::uint16_t port, bool tls);

    // Connects, through the proxy when one is set, and over TLS the handshake. Throws the network
    // library's failure, Poco::Net::HTTPException when the proxy refuses the tunnel,
    // Poco::TimeoutException when the deadline cut it. REQUIRES: not connected.
    void connect();
    // The TCP connection to `host`:`port`, its descriptor watched from before it connects.
    Poco::Net::StreamSocket connectTcp(const std::string& host, std::uint16_t port);
    // Opens the tunnel to the peer through the proxy connected on the TCP socket.
    void openTunnel();
    // The head of `request` as it goes out on this connection (its Host, and through a plain
    // proxy the peer's absolute URI and the proxy's credentials).
    std::string headOf(Poco::Net::HTTPRequest& request);
    // Writes `bytes` whole. Throws as the socket does; Poco::TimeoutException once the deadline
    // cut the connection.
    void write(const std::string& bytes);
    int nextByte() override;
    int readBytes(char* buffer, std::streamsize length) override;
    // Reads what the socket gives into the empty buffer; 0 at the connection's end. Throws as
    // write.
    int fill();
    // Rethrows the failure being handled, as the time-out when the deadline cut the connection.
    [[noreturn]] void rethrowCut() const;
    // The TLS session of the open connection, kept for the next one.
    void keepTlsSession();

    std::string host_;
    std::uint16_t port_;
    bool tls_;
    Proxy proxy_;
    Poco::Net::Context::Ptr context_;
    // The TCP socket, and what reads and writes: the same, or the TLS socket over it.
    Poco::Net::StreamSocket tcp_;
    Poco::Net::StreamSocket socket_;
    bool connected_ = false;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    Poco::Net::Session::Ptr tlsSession_;
    Poco::Timestamp lastUse_;
    detail::SocketWatch watch_;
};

}  // namespace Qmsy::Outbound
