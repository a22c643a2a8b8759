/*
 * Builds the form body that trades a refresh token for a new access token, through createFormBody.
 */
#include "console/oauth/ExchangeRefreshTokenRequest.h"

namespace Qmsy::OAuth::Net {

ExchangeRefreshTokenRequest::~ExchangeRefreshTokenRequest() = default;

std::string ExchangeRefreshTokenRequest::createBody(const std::string& refreshToken) {
    // Only two fields are passed here; unlike the code exchange, no redirect_uri is sent.
    return createFormBody({{"refresh_token", refreshToken}, {"grant_type", "refresh_token"}});
}

}  // namespace Qmsy::OAuth::Net
