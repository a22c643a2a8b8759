// The client of Google's OAuth 2.0 token endpoint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/oauth/OAuthToken.h"
#include "net/Connection.h"

namespace Qmsy::OAuth {

class OAuthClientConfig;

namespace Net {
class TokenRequest;
class TokenResponse;
}  // namespace Net

// Exchanges an authorization code or a refresh token at the token endpoint of the OAuth host
// (OAuthClientConfig), over HTTPS verified against the system's authorities, optionally
// through an HTTP proxy (CONNECT, Basic credentials). Every exchange opens a fresh connection
// and closes it before it returns. The client secret, the code, the tokens and the proxy
// password are never logged.
class OAuthTokenClient {
  public:
    // Seconds a connection, a send or a receive may take.
    static constexpr int32_t TIMEOUT_SECONDS = 60;

    // Keeps a reference: `config` must outlive the client. No proxy at first.
    explicit OAuthTokenClient(const OAuthClientConfig& config);

    // The proxy as given; used when `host` is not empty and `port` is 0 to 65535.
    void setProxy(const std::string& host, int32_t port, const std::string& user,
                  const std::string& password);
    // The host and port of `uri` (explicit, else 80 for "http", 443 for "https") with
    // `user` and `password`; nothing for an empty `uri`. Throws Poco::SyntaxException when
    // `uri` cannot be parsed.
    void setProxyUri(const std::string& uri, const std::string& user, const std::string& password);

    // A new HTTPS connection to the OAuth host (port 443 unless the setting names one) through
    // the proxy when there is one. Opens nothing yet. Throws Qmsy::QmsyException when the host
    // setting is missing.
    std::unique_ptr<Outbound::Connection> createConnection();

    // The four texts of the tokens for `code`. Throws Qmsy::OAuthException: code 0 for a
    // reply that is no token JSON or a refusal ("error", whatever the status), the reason
    // phrase and the status as code for a token with a status other than 200. Throws
    // Qmsy::QmsyException for a missing setting, and passes the network library's
    // exceptions (connection, TLS, proxy).
    OAuthToken exchangeCode(const std::string& code);
    // A new access token for `refreshToken`; its refresh token is empty. Throws as
    // exchangeCode.
    OAuthToken exchangeRefreshToken(const std::string& refreshToken);

  private:
    // Sends `request` with `body`, reads the reply into `response` and answers its token.
    OAuthToken exchange(Net::TokenRequest& request, const std::string& body,
                        Net::TokenResponse& response);

    std::string proxyHost_;
    int32_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
    const OAuthClientConfig& config_;
};

}  // namespace Qmsy::OAuth
