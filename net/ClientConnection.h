// What a client of another system holds of its connection.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>
#include <Poco/URI.h>

#include <cstdint>
#include <string>

#include "net/ConnectionSettings.h"

namespace Qmsy::Outbound {

// The connection of a client, set up from its ConnectionSettings: the session (the transport),
// the host it was opened for, the Basic credentials every request carries, the pause after
// sending, the rows of a listing page and the proxy as last set. A client derives from it,
// opens the session in its constructor (openHost, or a session of its own) and then takes the
// rest (takeSettings, takeProxy); its operations use the members directly.
class ClientConnection {
  public:
    // Sets the session's proxy when `host` is not empty and `port` is a port number (0 to
    // 65535), with credentials when `user` is not empty; always keeps the four values.
    // REQUIRES: a session.
    void setProxy(const std::string& host, int32_t port, const std::string& user,
                  const std::string& password);
    // setProxy with the host and port (explicit, else the scheme's) of `uri`; nothing for an
    // empty `uri`. Throws Poco::SyntaxException when `uri` cannot be parsed.
    void setProxyUri(const std::string& uri, const std::string& user, const std::string& password);

  protected:
    ClientConnection() = default;
    ~ClientConnection() = default;
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Parses HOST_URI into hostUri_ (throws Poco::SyntaxException as parsedHostUri) and opens
    // the session for it (openSession), kept alive. False, without a session, for a scheme
    // other than http and https.
    bool openHost(const ConnectionSettings& settings);
    // Takes the Basic credentials, the pause and the listing page size.
    void takeSettings(const ConnectionSettings& settings);
    // The proxy of the settings: setProxyUri when HV_PROXY_URI is set, else setProxy with
    // HV_PROXY_HOST and HV_PROXY_PORT. Throws as setProxyUri. REQUIRES: a session.
    void takeProxy(const ConnectionSettings& settings);

    // For tests only.
    const Poco::SharedPtr<Poco::Net::HTTPClientSession>& getSession() const { return session_; }
    const Poco::URI& getHostUri() const { return hostUri_; }
    const std::string& getBasicAuthUser() const { return basicAuthUser_; }
    const std::string& getBasicAuthPassword() const { return basicAuthPassword_; }
    int32_t getApiWait() const { return apiWait_; }
    int32_t getApiLoopNum() const { return apiLoopNum_; }
    const std::string& getProxyHost() const { return proxyHost_; }
    int32_t getProxyPort() const { return proxyPort_; }
    const std::string& getProxyUser() const { return proxyUser_; }
    const std::string& getProxyPassword() const { return proxyPassword_; }

    Poco::SharedPtr<Poco::Net::HTTPClientSession> session_;
    Poco::URI hostUri_;
    std::string basicAuthUser_;
    std::string basicAuthPassword_;
    int32_t apiWait_ = 0;
    int32_t apiLoopNum_ = 0;
    std::string proxyHost_;
    int32_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
};

}  // namespace Qmsy::Outbound
