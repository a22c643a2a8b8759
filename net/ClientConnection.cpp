/*
 * Holds exactly one transport, either a Connection opened for the host URI or a transport the
 * client supplies, and the settings its requests use. openHost and useTransport each clear the
 * other's transport. A proxy only reaches a Connection, so takeProxy has to follow openHost to
 * have any effect.
 */
#include "net/ClientConnection.h"

#include <Poco/Exception.h>

#include "net/Connection.h"

namespace Qmsy::Outbound {

ClientConnection::ClientConnection() = default;

ClientConnection::~ClientConnection() = default;

void ClientConnection::setProxy(const std::string& host, int32_t port, const std::string& user,
                                const std::string& password) {
    // With no Connection (a transport of the client's own, or before openHost), the proxy is
    // dropped.
    if (connection_) {
        connection_->setProxy(Proxy{host, port, user, password});
    }
}

void ClientConnection::setProxyUri(const std::string& uri, const std::string& user,
                                   const std::string& password) {
    if (uri.empty()) {
        return;
    }
    const Proxy proxy = Proxy::fromUri(uri, user, password);
    // Passes only the parsed host and port on; the credentials are the caller's own.
    setProxy(proxy.host, proxy.port, user, password);
}

bool ClientConnection::openHost(const ConnectionSettings& settings) {
    hostUri_ = settings.parsedHostUri();
    connection_ = Connection::open(hostUri_);
    // The own transport is cleared even when open returns null, so a failed open leaves no
    // transport at all.
    ownTransport_.reset();
    return connection_ != nullptr;
}

void ClientConnection::useTransport(std::unique_ptr<Transport> transport) {
    ownTransport_ = std::move(transport);
    // A Connection opened earlier is destroyed here, which closes its socket.
    connection_.reset();
}

Transport& ClientConnection::transport() {
    Transport* const transport = current();
    if (transport == nullptr) {
        throw Poco::NullPointerException("no transport");
    }
    return *transport;
}

Transport* ClientConnection::current() const {
    // The Connection takes precedence whenever one is held.
    if (connection_) {
        return connection_.get();
    }
    return ownTransport_.get();
}

void ClientConnection::takeSettings(const ConnectionSettings& settings) {
    basicAuthUser_ = settings.basicAuthUser;
    basicAuthPassword_ = settings.basicAuthPassword;
    apiWait_ = settings.apiWait;
    apiLoopNum_ = settings.apiLoopNum;
}

void ClientConnection::takeProxy(const ConnectionSettings& settings) {
    // A proxy URI overrides the separate host and port settings.
    if (!settings.proxyUri.empty()) {
        setProxyUri(settings.proxyUri, settings.proxyUser, settings.proxyPassword);
    } else {
        setProxy(settings.proxyHost, settings.proxyPort, settings.proxyUser,
                 settings.proxyPassword);
    }
}

}  // namespace Qmsy::Outbound
