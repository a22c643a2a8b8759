/*
 * Builds the form body of the groupware's user list command. The session cookie is set first, then
 * the command and session suffix, then the sort, group, order and paging fields, and finishBody
 * completes the body.
 */
#include "client/tamber/api/HvTAPIUsersInfoRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIUsersInfoRequest::HvTAPIUsersInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPIUsersInfoRequest::~HvTAPIUsersInfoRequest() = default;

std::string HvTAPIUsersInfoRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                              int32_t num, int32_t row, const std::string& groupId,
                                              const std::string& sortField,
                                              const std::string& order) {
    setSessionCookie(rssId);
    std::string body = "cmd=setcmdusers" + sessionSuffix(rssId, sToken);
    appendParam(body, "fldsort", sortField);
    appendParam(body, "gid", groupId);
    appendParam(body, "order", order);
    // num and row are sent as decimal text, after the other fields; the body's order differs from
    // the order of the parameters.
    appendParam(body, "num", std::to_string(num));
    appendParam(body, "row", std::to_string(row));
    return finishBody(body);
}

}  // namespace Qmsy::API
