// The token endpoint's reply to a refresh token.
#pragma once

#include "console/oauth/TokenResponse.h"

namespace Qmsy::OAuth::Net {

// Its token has no refresh token: the one sent stays valid.
class ExchangeRefreshTokenResponse : public TokenResponse {
  public:
    ExchangeRefreshTokenResponse() : TokenResponse("ExchangeRefreshTokenResponse", false) {}
    ~ExchangeRefreshTokenResponse() override = default;
};

}  // namespace Qmsy::OAuth::Net
