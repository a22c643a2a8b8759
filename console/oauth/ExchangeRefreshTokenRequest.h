// The request that exchanges a refresh token for a new access token.
#pragma once

#include <string>

#include "console/oauth/TokenRequest.h"

namespace Qmsy::OAuth::Net {

class ExchangeRefreshTokenRequest : public TokenRequest {
  public:
    using TokenRequest::TokenRequest;
    ~ExchangeRefreshTokenRequest() override;

    // The form body client_id, client_secret, refresh_token, grant_type ("refresh_token") in
    // this order; sets the content length.
    std::string createBody(const std::string& refreshToken);
};

}  // namespace Qmsy::OAuth::Net
