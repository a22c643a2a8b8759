/*
 * Builds the login request: a repeatable POST to the API program whose body carries the certify
 * command, the encoded login id and the encoded password.
 */
#include "client/tamber/api/HvTAPIAuthRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIAuthRequest::HvTAPIAuthRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPIAuthRequest::~HvTAPIAuthRequest() = default;

std::string HvTAPIAuthRequest::buildBody(const std::string& loginId, const std::string& password) {
    std::string body = "cmd=certify";
    appendParam(body, "UserID", loginId);
    appendParam(body, "_word", password);
    return finishBody(body);
}

}  // namespace Qmsy::API
