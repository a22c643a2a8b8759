#include "net/ClientConnection.h"

#include <Poco/Exception.h>

#include "net/Connection.h"

namespace Qmsy::Outbound {

void ClientConnection::setProxy(const std::string& host, int32_t port, const std::string& user,
                                const std::string& password) {
    if (connection_ != nullptr) {
        connection_->setProxy(Proxy{host, port, user, password});
    }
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
    std::unique_ptr<Connection> connection = Connection::open(hostUri_);
    if (!connection) {
        return false;
    }
    connection_ = connection.get();
    transport_ = std::move(connection);
    return true;
}

void ClientConnection::useTransport(std::unique_ptr<Transport> transport) {
    transport_ = std::move(transport);
    connection_ = nullptr;
}

Transport& ClientConnection::transport() {
    if (!transport_) {
        throw Poco::NullPointerException("no transport");
    }
    return *transport_;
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
