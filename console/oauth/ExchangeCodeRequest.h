// The request that exchanges an authorization code for tokens.
#pragma once

#include <string>

#include "console/oauth/TokenRequest.h"

namespace Qmsy::OAuth::Net {

class ExchangeCodeRequest : public TokenRequest {
  public:
    using TokenRequest::TokenRequest;
    ~ExchangeCodeRequest() override;

    // The form body client_id, client_secret, code, grant_type ("authorization_code"),
    // redirect_uri ("urn:ietf:wg:oauth:2.0:oob") in this order; sets the content length.
    std::string createBody(const std::string& code);
};

}  // namespace Qmsy::OAuth::Net
