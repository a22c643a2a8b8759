// The token endpoint's reply to an authorization code.
#pragma once

#include "console/oauth/TokenResponse.h"

namespace Qmsy::OAuth::Net {

// Its token carries all four texts, the refresh token included.
class ExchangeCodeResponse : public TokenResponse {
  public:
    ExchangeCodeResponse() : TokenResponse("ExchangeCodeResponse", true) {}
    ~ExchangeCodeResponse() override = default;
};

}  // namespace Qmsy::OAuth::Net
