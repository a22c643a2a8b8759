/*
 * Builds the constructmsetcmduserinfo body asking for one user's name and level; it is sent to the
 * user-information program, not the general API program.
 */
#include "client/tamber/api/HvTAPIUserInfoRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIUserInfoRequest::HvTAPIUserInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_USER_INFO, Kind::REPEATABLE) {}

HvTAPIUserInfoRequest::~HvTAPIUserInfoRequest() = default;

std::string HvTAPIUserInfoRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                             const std::string& userId) {
    setSessionCookie(rssId);
    std::string body = "cmd=constructmsetcmduserinfo" + sessionSuffix(rssId, sToken);
    appendParam(body, "id", userId);
    return finishBody(body);
}

}  // namespace Qmsy::API
