// The product's OAuth client registrations at Google and where Google's endpoints are.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::OAuth {

// One app type, which selects a client registration: the types 1, 3, 4, 50, 51, 100 and 101
// have one each, every other type the fallback one. The ids and secrets, Google's OAuth host
// and the scope are SETTINGS keys of the program's INI file, read anew on every call, with
// no built-in values:
//
//   GOOGLE_OAUTH_HOST                  the host, with ":port" when not 443
//   GOOGLE_OAUTH_SCOPE                 the scope asked for in the authorization URL
//   GOOGLE_OAUTH_CLIENT_ID_<type>      GOOGLE_OAUTH_CLIENT_SECRET_<type>
//   GOOGLE_OAUTH_CLIENT_ID_FALLBACK    GOOGLE_OAUTH_CLIENT_SECRET_FALLBACK
//
// Client secrets are secrets: never logged or shown. A missing setting throws
// Qmsy::QmsyException (code 0) naming the key, after one error line.
class OAuthClientConfig {
  public:
    // The registration of the authorization URL and of the stored code exchange.
    static constexpr int32_t AUTHORIZATION_APP_TYPE = 4;
    static constexpr char HOST_KEY[] = "GOOGLE_OAUTH_HOST";
    static constexpr char SCOPE_KEY[] = "GOOGLE_OAUTH_SCOPE";
    // The endpoints' paths on the OAuth host, and the out-of-band redirect of installed
    // applications (the user copies the code by hand).
    static constexpr char AUTHORIZATION_PATH[] = "/o/oauth2/auth";
    static constexpr char TOKEN_PATH[] = "/o/oauth2/token";
    static constexpr char REDIRECT_URI[] = "urn:ietf:wg:oauth:2.0:oob";

    explicit OAuthClientConfig(int32_t appType) : appType_(appType) {}

    std::string getClientId() const;
    std::string getClientSecret() const;

    // The setting keys of the app type's registration.
    static std::string clientIdKey(int32_t appType);
    static std::string clientSecretKey(int32_t appType);
    // GOOGLE_OAUTH_HOST; it must be a host name or address with an optional port (letters,
    // digits, ".", "-", "[", "]", ":"), else it throws as a missing one.
    static std::string getOAuthHost();
    static std::string getScope();

  private:
    int32_t appType_;
};

// The URL of Google's consent page for the registration of AUTHORIZATION_APP_TYPE:
// "https://", the OAuth host, "/o/oauth2/auth?" and the parameters scope, redirect_uri
// ("urn:ietf:wg:oauth:2.0:oob"), response_type ("code") and client_id in this order, each
// value percent-encoded (RFC 3986: ":", "/" and "@" stay as they are, which a query allows).
// Throws as the config's getters.
std::string buildAuthorizationUrl();

}  // namespace Qmsy::OAuth
