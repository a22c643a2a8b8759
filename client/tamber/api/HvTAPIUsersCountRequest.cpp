/*
 * Builds the setcmdusers body asking for one row of the group's users sorted by sequence number,
 * so the reply stays small but still carries the total.
 */
#include "client/tamber/api/HvTAPIUsersCountRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIUsersCountRequest::HvTAPIUsersCountRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPIUsersCountRequest::~HvTAPIUsersCountRequest() = default;

std::string HvTAPIUsersCountRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                               const std::string& groupId) {
    setSessionCookie(rssId);
    std::string body = "cmd=setcmdusers" + sessionSuffix(rssId, sToken);
    appendParam(body, "fldsort", HvTAPIConstants::SORT_FIELD_SEQNO);
    appendParam(body, "gid", groupId);
    appendParam(body, "order", HvTAPIConstants::SORT_ORDER_ASC);
    // The one-row page keeps the reply small; the response reads only allcnt.
    appendParam(body, "num", "1");
    appendParam(body, "row", "0");
    return finishBody(body);
}

}  // namespace Qmsy::API
