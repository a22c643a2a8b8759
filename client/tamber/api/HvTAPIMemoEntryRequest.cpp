/*
 * Builds the body of a memo entry from a memo record. It sends only the fields that hold text,
 * plus every extra recipient.
 */
#include "client/tamber/api/HvTAPIMemoEntryRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPIMemoEntryRequest::HvTAPIMemoEntryRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::ENTRY) {}

HvTAPIMemoEntryRequest::~HvTAPIMemoEntryRequest() = default;

std::string HvTAPIMemoEntryRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                              const Qmsy::Entity::HvTMemo& memo) {
    setSessionCookie(rssId);
    std::string body = "cmd=memocmdentry" + sessionSuffix(rssId, sToken);
    // Pointers into the memo avoid copying its strings, and the array's order fixes the order of
    // the parameters.
    const std::pair<const char*, const std::string*> fields[] = {
        {"whom", &memo.getWhom()},
        {"reqid", &memo.getReqId()},
        {"reqdetail", &memo.getReqDetail()},
        {"memo", &memo.getMemo()},
        {"Tel", &memo.getTel()}};
    for (const auto& [name, value] : fields) {
        if (!value->empty()) {
            appendParam(body, name, *value);
        }
    }
    // Recipients are not checked for empty text, so each one is sent as it is.
    for (const std::string& recipient : memo.otherTo) {
        appendParam(body, "otherto", recipient);
    }
    return finishBody(body);
}

}  // namespace Qmsy::API
