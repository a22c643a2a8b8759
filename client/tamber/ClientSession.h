// The HTTP and HTTPS sessions of the clients, with the TLS context they verify peers by.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>
#include <Poco/URI.h>

#include <cstdint>
#include <string>

namespace Qmsy::API {

// A session to the host and port of `uri` (the explicit port, else the scheme's): plain for
// the scheme "http", TLS for "https", null for any other scheme. The TLS session trusts the
// system's authorities (SSL_CERT_FILE and SSL_CERT_DIR honoured), checks the chain (depth 9)
// and the server's name, localhost included, and refuses a certificate that fails instead of
// offering it to anyone for acceptance. Nothing is connected yet.
Poco::SharedPtr<Poco::Net::HTTPClientSession> openClientSession(const Poco::URI& uri);

// Sets the session's proxy when `host` is not empty and `port` is a port number (0 to
// 65535), with credentials when `user` is not empty; otherwise leaves the session alone.
void applyProxy(Poco::Net::HTTPClientSession& session, const std::string& host, int32_t port,
                const std::string& user, const std::string& password);

}  // namespace Qmsy::API
