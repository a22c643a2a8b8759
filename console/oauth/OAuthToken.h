// The OAuth 2.0 tokens of one Google authorisation, as the relay or the token endpoint hands
// them over.
#pragma once

#include <string>

namespace Qmsy::OAuth {

// A plain value record of four texts, all empty at first. They are secrets: never logged or
// shown. The expires-in text is the decimal form of the token's lifetime in seconds ("3600").
class OAuthToken {
  public:
    const std::string& getAccessToken() const { return accessToken_; }
    void setAccessToken(const std::string& accessToken) { accessToken_ = accessToken; }
    const std::string& getExpiresIn() const { return expiresIn_; }
    void setExpiresIn(const std::string& expiresIn) { expiresIn_ = expiresIn; }
    const std::string& getTokenType() const { return tokenType_; }
    void setTokenType(const std::string& tokenType) { tokenType_ = tokenType; }
    const std::string& getRefreshToken() const { return refreshToken_; }
    void setRefreshToken(const std::string& refreshToken) { refreshToken_ = refreshToken; }

  private:
    std::string accessToken_;
    std::string expiresIn_;
    std::string tokenType_;
    std::string refreshToken_;
};

}  // namespace Qmsy::OAuth
