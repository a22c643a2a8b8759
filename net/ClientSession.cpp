#include "net/ClientSession.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocket.h>

#include <memory>
#include <string>
#include <utility>

#include "net/SettingUri.h"
#include "net/TlsContext.h"
#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

namespace {

SessionOpener& opener() {
    static SessionOpener instance;
    return instance;
}

// The TLS side of a socket whose plain side `watch` follows (its own, or a proxy's tunnel);
// tells the watch what every read gives, and throws as WatchedSocketImpl past the reply's
// limit.
class WatchedSecureSocketImpl : public Poco::Net::SecureStreamSocketImpl {
  public:
    WatchedSecureSocketImpl(Poco::Net::StreamSocketImpl* plain, Poco::Net::Context::Ptr context,
                            std::shared_ptr<detail::SocketWatch> watch)
        : Poco::Net::SecureStreamSocketImpl(plain, std::move(context)), watch_(std::move(watch)) {}

    int receiveBytes(void* buffer, int length, int flags = 0) override {
        const int received = Poco::Net::SecureStreamSocketImpl::receiveBytes(buffer, length, flags);
        watch_->noteRead(buffer, length, received);
        detail::throwIfOverLimit(*watch_);
        return received;
    }

    // The client's handshake over a plain side already connected.
    void handshake() { connectSSL(); }

  private:
    std::shared_ptr<detail::SocketWatch> watch_;
};

// A TLS socket over a plain socket that `watch` follows.
class WatchedSecureSocket : public Poco::Net::SecureStreamSocket {
  public:
    // Unconnected, over a plain socket of its own.
    WatchedSecureSocket(const std::shared_ptr<detail::SocketWatch>& watch,
                        Poco::Net::Context::Ptr context)
        : Poco::Net::SecureStreamSocket(makeImpl(watch, std::move(context))) {}

    // Over `tunnel`, connected, after the handshake: the peer's certificate checked against
    // `peerHost`, which is also the name sent to the peer; `tlsSession` (may be null) offered
    // for reuse. Throws what the handshake throws (Poco::Net::SSLException,
    // Poco::Net::CertificateValidationException, ...), keeping no reference to `tunnel`.
    static WatchedSecureSocket overTunnel(const Poco::Net::StreamSocket& tunnel,
                                          const std::string& peerHost,
                                          Poco::Net::Context::Ptr context,
                                          Poco::Net::Session::Ptr tlsSession,
                                          const std::shared_ptr<detail::SocketWatch>& watch) {
        // The TLS socket takes a reference of its own to the tunnel.
        auto* impl = new WatchedSecureSocketImpl(
            static_cast<Poco::Net::StreamSocketImpl*>(tunnel.impl()), std::move(context), watch);
        WatchedSecureSocket socket(impl);
        socket.setPeerHostName(peerHost);
        socket.useSession(std::move(tlsSession));
        impl->handshake();
        return socket;
    }

  private:
    // Takes `impl` over.
    explicit WatchedSecureSocket(Poco::Net::SocketImpl* impl)
        : Poco::Net::SecureStreamSocket(impl) {}

    static Poco::Net::SocketImpl* makeImpl(const std::shared_ptr<detail::SocketWatch>& watch,
                                           Poco::Net::Context::Ptr context) {
        // The TLS socket takes a reference of its own to the plain one.
        Poco::AutoPtr<detail::WatchedSocketImpl> plain = new detail::WatchedSocketImpl(watch);
        return new WatchedSecureSocketImpl(plain.get(), std::move(context), watch);
    }
};

// An HTTPS session whose TLS socket the watch follows through a proxy too: there the library
// would put a TLS socket of its own over the proxy's tunnel, whose end no read would tell. Every
// connection it makes offers the TLS session of its last one, so that a new connection to the
// same peer (each entry goes on one) costs no full handshake when the peer resumes it. The TLS
// session is taken once a reply has been read: TLS 1.3 hands its resumable session over after
// the handshake, with the connection's first bytes.
class WatchedHttpsSession : public detail::Watched<Poco::Net::HTTPSClientSession> {
  public:
    WatchedHttpsSession(const std::shared_ptr<detail::SocketWatch>& watch,
                        Poco::Net::Context::Ptr context)
        : Watched(watch, WatchedSecureSocket(watch, context)), context_(std::move(context)) {}

    std::istream& receiveResponse(Poco::Net::HTTPResponse& response) override {
        std::istream& body = Watched::receiveResponse(response);
        keepTlsSession();
        return body;
    }

  protected:
    void connectSocket(const Poco::Net::SocketAddress& address) override {
        if (getProxyHost().empty() || bypassProxy()) {
            // As the library connects, with the TLS session kept here rather than the one the
            // library takes right after the handshake.
            Poco::Net::SecureStreamSocket secure(socket());
            if (secure.getPeerHostName().empty()) {
                secure.setPeerHostName(getHost());
            }
            secure.useSession(tlsSession_);
            Poco::Net::HTTPSession::connect(address);
            return;
        }
        // As the library makes it: the tunnel (CONNECT, with the proxy's credentials), then TLS
        // to the peer by its name.
        WatchedSecureSocket secure = WatchedSecureSocket::overTunnel(
            proxyConnect(), getHost(), context_, tlsSession_, sharedWatch());
        attachSocket(secure);
    }

  private:
    void keepTlsSession() {
        Poco::Net::Session::Ptr current = Poco::Net::SecureStreamSocket(socket()).currentSession();
        if (!current.isNull()) {
            tlsSession_ = std::move(current);
        }
    }

    Poco::Net::Context::Ptr context_;
    Poco::Net::Session::Ptr tlsSession_;
};

}  // namespace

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

Poco::SharedPtr<Poco::Net::HTTPClientSession> openSession(const Poco::URI& uri) {
    if (opener()) {
        return opener()(uri);
    }
    Poco::SharedPtr<Poco::Net::HTTPClientSession> session;
    const auto watch = std::make_shared<detail::SocketWatch>();
    if (uri.getScheme() == "http") {
        session = new detail::Watched<Poco::Net::HTTPClientSession>(
            watch, Poco::Net::StreamSocket(new detail::WatchedSocketImpl(watch)));
    } else if (uri.getScheme() == "https") {
        session = new WatchedHttpsSession(watch, clientTlsContext());
    } else {
        return session;
    }
    session->setHost(uri.getHost());
    session->setPort(uri.getPort());
    session->setKeepAlive(true);
    return session;
}

Poco::SharedPtr<Poco::Net::HTTPClientSession> openSession(const Poco::URI& uri, const Proxy& proxy,
                                                          const Poco::Timespan& timeout) {
    Poco::SharedPtr<Poco::Net::HTTPClientSession> session = openSession(uri);
    if (!session.isNull()) {
        session->setTimeout(timeout);
        setProxy(*session, proxy);
    }
    return session;
}

void setProxy(Poco::Net::HTTPClientSession& session, const Proxy& proxy) {
    if (!proxy.isUsable()) {
        return;
    }
    session.setProxy(proxy.host, static_cast<Poco::UInt16>(proxy.port));
    if (!proxy.user.empty()) {
        session.setProxyCredentials(proxy.user, proxy.password);
    }
}

void setBasicAuthorization(Poco::Net::HTTPRequest& request, const std::string& user,
                           const std::string& password) {
    if (!user.empty()) {
        Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
    }
}

void setSessionOpenerForTesting(SessionOpener replacement) {
    opener() = std::move(replacement);
}

}  // namespace Qmsy::Outbound
