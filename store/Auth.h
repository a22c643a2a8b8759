// One row of table auth: a user's OAuth 2.0 tokens for the Google calendar.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The tokens of the token response, stored as they came for the synchronisation program.
// They are secrets: never logged.
class Auth : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "auth";

    Auth() = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    const std::string& getAccessToken() const { return accessToken_; }
    void setAccessToken(const std::string& accessToken) { accessToken_ = accessToken; }
    // The access token's lifetime as the token response gave it.
    const std::string& getExpiresIn() const { return expiresIn_; }
    void setExpiresIn(const std::string& expiresIn) { expiresIn_ = expiresIn; }
    const std::string& getRefreshToken() const { return refreshToken_; }
    void setRefreshToken(const std::string& refreshToken) { refreshToken_ = refreshToken; }
    const std::string& getTokenType() const { return tokenType_; }
    void setTokenType(const std::string& tokenType) { tokenType_ = tokenType; }

  private:
    int32_t id_ = 0;
    int32_t usersId_ = 0;
    std::string accessToken_;
    std::string expiresIn_;
    std::string refreshToken_;
    std::string tokenType_;
};

}  // namespace Qmsy::DB
