/*
 * Builds the body of the display settings request. The request is a repeatable one aimed at the
 * API program, and its body holds only the command and the session, so it needs no input beyond
 * the session values.
 */
#include "client/tamber/api/HvTAPIGeneralSettingsRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIGeneralSettingsRequest::HvTAPIGeneralSettingsRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPIGeneralSettingsRequest::~HvTAPIGeneralSettingsRequest() = default;

std::string HvTAPIGeneralSettingsRequest::buildBody(const std::string& rssId,
                                                    const std::string& sToken) {
    setSessionCookie(rssId);
    return finishBody("cmd=schpsetgen" + sessionSuffix(rssId, sToken));
}

}  // namespace Qmsy::API
