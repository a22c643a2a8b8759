/*
 * Builds the form body that trades an authorization code for tokens, handing the three
 * code-specific fields to createFormBody in their fixed order.
 */
#include "console/oauth/ExchangeCodeRequest.h"

#include "console/oauth/OAuthClientConfig.h"

namespace Qmsy::OAuth::Net {

ExchangeCodeRequest::~ExchangeCodeRequest() = default;

std::string ExchangeCodeRequest::createBody(const std::string& code) {
    // The redirect_uri sent here must equal the one buildAuthorizationUrl put in the consent link.
    return createFormBody({{"code", code},
                           {"grant_type", "authorization_code"},
                           {"redirect_uri", OAuthClientConfig::REDIRECT_URI}});
}

}  // namespace Qmsy::OAuth::Net
