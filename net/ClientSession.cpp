#include "net/ClientSession.h"

#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPSClientSession.h>

#include <utility>

#include "net/TlsContext.h"

namespace Qmsy::Net {

namespace {

SessionOpener& opener() {
    static SessionOpener instance;
    return instance;
}

}  // namespace

Proxy Proxy::fromUri(const std::string& uri, const std::string& user, const std::string& password) {
    Proxy proxy;
    if (!uri.empty()) {
        const Poco::URI parsed(uri);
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
    if (uri.getScheme() == "http") {
        session = new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort());
    } else if (uri.getScheme() == "https") {
        session =
            new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort(), clientTlsContext());
    } else {
        return session;
    }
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

}  // namespace Qmsy::Net
