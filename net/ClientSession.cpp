#include "net/ClientSession.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocket.h>

#include <memory>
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

// The TLS side of a socket whose plain side `watch` follows; tells the watch when a read
// finds the connection's end.
class WatchedSecureSocketImpl : public Poco::Net::SecureStreamSocketImpl {
  public:
    WatchedSecureSocketImpl(Poco::Net::StreamSocketImpl* plain, Poco::Net::Context::Ptr context,
                            std::shared_ptr<detail::SocketWatch> watch)
        : Poco::Net::SecureStreamSocketImpl(plain, std::move(context)), watch_(std::move(watch)) {}

    int receiveBytes(void* buffer, int length, int flags = 0) override {
        const int received = Poco::Net::SecureStreamSocketImpl::receiveBytes(buffer, length, flags);
        watch_->noteRead(length, received);
        return received;
    }

  private:
    std::shared_ptr<detail::SocketWatch> watch_;
};

// A TLS socket over a plain socket that `watch` follows.
class WatchedSecureSocket : public Poco::Net::SecureStreamSocket {
  public:
    WatchedSecureSocket(const std::shared_ptr<detail::SocketWatch>& watch,
                        Poco::Net::Context::Ptr context)
        : Poco::Net::SecureStreamSocket(makeImpl(watch, std::move(context))) {}

  private:
    static Poco::Net::SocketImpl* makeImpl(const std::shared_ptr<detail::SocketWatch>& watch,
                                           Poco::Net::Context::Ptr context) {
        // The TLS socket takes a reference of its own to the plain one.
        Poco::AutoPtr<detail::WatchedSocketImpl> plain = new detail::WatchedSocketImpl(watch);
        return new WatchedSecureSocketImpl(plain.get(), std::move(context), watch);
    }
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
        session = new detail::Watched<Poco::Net::HTTPSClientSession>(
            watch, WatchedSecureSocket(watch, clientTlsContext()));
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
