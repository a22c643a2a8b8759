// What a client of another system holds of its connection.
#pragma once

#include <Poco/URI.h>

#include <cstdint>
#include <memory>
#include <string>

#include "net/ConnectionSettings.h"
#include "net/Transport.h"

namespace Qmsy::Outbound {

class Connection;

// The connection of a client, set up from its ConnectionSettings: the transport (a Connection
// to the host, which holds the proxy, or a transport of the client's own), the host it was
// opened for, the Basic credentials every request carries, the pause after sending and the rows
// of a listing page. A client derives from it, opens the transport in its constructor (openHost,
// or useTransport) and then takes the rest (takeSettings, takeProxy); its operations use the
// members directly.
class ClientConnection {
  public:
    // Sets the connection's proxy (Connection::setProxy: only when `host` is not empty and
    // `port` is a port number, 0 to 65535), with credentials when `user` is not empty. A
    // transport of the client's own takes none.
    void setProxy(const std::string& host, int32_t port, const std::string& user,
                  const std::string& password);
    // setProxy with the host and port (explicit, else the scheme's) of `uri`; nothing for an
    // empty `uri`. Throws Poco::SyntaxException when `uri` cannot be parsed.
    void setProxyUri(const std::string& uri, const std::string& user, const std::string& password);

  protected:
    ClientConnection();
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Parses HOST_URI into hostUri_ (throws Poco::SyntaxException as parsedHostUri) and opens
    // the connection to it (Connection::open). False, without a transport, for a scheme other
    // than http and https.
    bool openHost(const ConnectionSettings& settings);
    // Uses `transport` (not a Connection) instead of a connection to the host.
    void useTransport(std::unique_ptr<Transport> transport);
    // The transport. Throws Poco::NullPointerException when there is none (openHost failed).
    Transport& transport();
    // Takes the Basic credentials, the pause and the listing page size.
    void takeSettings(const ConnectionSettings& settings);
    // The proxy of the settings: setProxyUri when HV_PROXY_URI is set, else setProxy with
    // HV_PROXY_HOST and HV_PROXY_PORT. Throws as setProxyUri.
    void takeProxy(const ConnectionSettings& settings);

    // For tests only.
    const Transport* getTransport() const { return current(); }
    // The connection to the host; null for a transport of the client's own.
    const Connection* getConnection() const { return connection_.get(); }
    const Poco::URI& getHostUri() const { return hostUri_; }
    const std::string& getBasicAuthUser() const { return basicAuthUser_; }
    const std::string& getBasicAuthPassword() const { return basicAuthPassword_; }
    int32_t getApiWait() const { return apiWait_; }
    int32_t getApiLoopNum() const { return apiLoopNum_; }

    Poco::URI hostUri_;
    std::string basicAuthUser_;
    std::string basicAuthPassword_;
    int32_t apiWait_ = 0;
    int32_t apiLoopNum_ = 0;

  private:
    // The transport, if any.
    Transport* current() const;

    // One of the two is the transport: the connection to the host, or the client's own.
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Transport> ownTransport_;
};

}  // namespace Qmsy::Outbound
