#include "net/ClientConnection.h"

#include "net/ClientSession.h"

namespace Qmsy::Outbound {

void ClientConnection::setProxy(const std::string& host, int32_t port, const std::string& user,
                                const std::string& password) {
    Outbound::setProxy(*session_, Proxy{host, port, user, password});
    proxyHost_ = host;
    proxyPort_ = port;
    proxyUser_ = user;
    proxyPassword_ = password;
}

void ClientConnection::setProxyUri(const std::string& uri, const std::string& user,
                                   const std::string& password) {
    if (uri.empty()) {
        return;
    }
    const Proxy proxy = Proxy::fromUri(uri, user, password);
    setProxy(proxy.host, proxy.port, user, password);
}

bool ClientConnection::openHost(const ConnectionSettings& settings) {
    hostUri_ = settings.parsedHostUri();
    session_ = openSession(hostUri_);
    if (session_.isNull()) {
        return false;
    }
    session_->setKeepAlive(true);
    return true;
}

void ClientConnection::takeSettings(const ConnectionSettings& settings) {
    basicAuthUser_ = settings.basicAuthUser;
    basicAuthPassword_ = settings.basicAuthPassword;
    apiWait_ = settings.apiWait;
    apiLoopNum_ = settings.apiLoopNum;
}

void ClientConnection::takeProxy(const ConnectionSettings& settings) {
    if (!settings.proxyUri.empty()) {
        setProxyUri(settings.proxyUri, settings.proxyUser, settings.proxyPassword);
    } else {
        setProxy(settings.proxyHost, settings.proxyPort, settings.proxyUser,
                 settings.proxyPassword);
    }
}

}  // namespace Qmsy::Outbound
