/*
 * Builds the body that asks for one page of the groups under one parent, in ascending
 * sequence-number order.
 */
#include "client/tamber/api/HvTAPIGroupsInfoRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIGroupsInfoRequest::HvTAPIGroupsInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPIGroupsInfoRequest::~HvTAPIGroupsInfoRequest() = default;

std::string HvTAPIGroupsInfoRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                               int32_t num, int32_t row,
                                               const std::string& parentId) {
    setSessionCookie(rssId);
    std::string body = "cmd=setcmdgroups" + sessionSuffix(rssId, sToken);
    // The sort field and the order are fixed; only the parent and the paging change from call to
    // call.
    appendParam(body, "fldsort", HvTAPIConstants::SORT_FIELD_SEQNO);
    appendParam(body, "pgid", parentId);
    appendParam(body, "order", HvTAPIConstants::SORT_ORDER_ASC);
    // num and row are turned into decimal text before encoding; for example num 20 is sent as the
    // value "20".
    appendParam(body, "num", std::to_string(num));
    appendParam(body, "row", std::to_string(row));
    return finishBody(body);
}

}  // namespace Qmsy::API
