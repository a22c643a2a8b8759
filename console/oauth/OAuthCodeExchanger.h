// The console's front of the token client: the proxy from the settings, one message for
// people on failure.
#pragma once

#include <cstdint>
#include <string>

#include "console/oauth/OAuthToken.h"

namespace Qmsy::OAuth {

// Exchanges authorization codes for one app type. The proxy comes from the SETTINGS keys
// PROXY_URI, PROXY_USER, PROXY_PASSWORD, PROXY_HOST and PROXY_PORT, read once at
// construction; the URI, when set, wins over the host and port.
class OAuthCodeExchanger {
  public:
    // The proxy port when PROXY_PORT is no number (an empty one included).
    static constexpr int32_t DEFAULT_PROXY_PORT = 8080;

    // Reads the proxy settings and logs them at debug level (the password never; a user and
    // password written into the URI show as "********").
    explicit OAuthCodeExchanger(int32_t appType);

    // The tokens for `code` (OAuthTokenClient::exchangeCode). Any Qmsy::Exception from the
    // exchange (a refusal, a reply that is no token, a missing setting) is logged at debug
    // level and becomes Qmsy::Exception "Google サーバとの通信に失敗しました。" (MS932, code
    // 0); the network library's exceptions (connection, TLS, proxy, a proxy URI that cannot
    // be parsed) pass unchanged.
    OAuthToken exchangeCode(const std::string& code);

    // The proxy as read. For tests only.
    const std::string& getProxyHost() const { return proxyHost_; }
    int32_t getProxyPort() const { return proxyPort_; }

  private:
    std::string proxyUri_;
    std::string proxyHost_;
    int32_t proxyPort_ = DEFAULT_PROXY_PORT;
    std::string proxyUser_;
    std::string proxyPassword_;
    int32_t appType_;
};

}  // namespace Qmsy::OAuth
