// The base of the token endpoint's replies.
#pragma once

#include <Poco/Net/HTTPResponse.h>

#include <string>

#include "console/oauth/OAuthToken.h"

namespace Qmsy::OAuth::Net {

// The reply's head (the base), its body and the token read from it; body and token are
// empty until setBody. Neither is ever logged.
class TokenResponse : public Poco::Net::HTTPResponse {
  public:
    ~TokenResponse() override;

    // Keeps `body`, then parseJSON.
    void setBody(const std::string& body);
    // Reads the token JSON `body` into the token (TokenJson::read): "access_token",
    // "expires_in" (whole seconds, in decimal digits), "token_type" and, for a reply that
    // carries one, "refresh_token". Throws Qmsy::OAuthException, code 0: with the reader's message
    // up to "near: " when `body` is no JSON, "root is not object." when its root is none, the value
    // of "error" when it has that member (whatever else it holds), and a message naming the member
    // when one is missing or not of its type.
    void parseJSON(const std::string& body);

    const std::string& getBody() const { return body_; }
    const OAuthToken& getToken() const { return token_; }

  protected:
    // `className` opens the trace line of parseJSON; `withRefreshToken` tells whether the
    // reply carries a refresh token.
    TokenResponse(const char* className, bool withRefreshToken);

  private:
    const char* className_;
    bool withRefreshToken_;
    std::string body_;
    OAuthToken token_;
};

}  // namespace Qmsy::OAuth::Net
