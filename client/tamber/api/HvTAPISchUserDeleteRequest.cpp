/*
 * Builds the body of a schedule delete request. It adds the occurrence choice only for a repeating
 * schedule.
 */
#include "client/tamber/api/HvTAPISchUserDeleteRequest.h"

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

HvTAPISchUserDeleteRequest::HvTAPISchUserDeleteRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPISchUserDeleteRequest::~HvTAPISchUserDeleteRequest() = default;

std::string HvTAPISchUserDeleteRequest::buildBody(const std::string& rssId,
                                                  const std::string& sToken,
                                                  const Qmsy::Entity::HvTSchUser& schedule,
                                                  const std::string& kind,
                                                  const std::string& date) {
    setSessionCookie(rssId);
    std::string body = "cmd=schdel" + sessionSuffix(rssId, sToken);
    appendParam(body, "sid", schedule.getId());
    if (schedule.isRepeat()) {
        appendParam(body, "modkind", kind);
        // Only the kinds for this occurrence and for the occurrences after it name a date; any
        // other kind sends none.
        if (kind == HvTAPIConstants::MODIFY_KIND_THIS ||
            kind == HvTAPIConstants::MODIFY_KIND_AFTER) {
            appendParam(body, "seldate", date);
        }
    }
    // These two fixed parameters are appended as literal text and do not pass through the encoder.
    body += "&message=&sendhowto=4";
    return finishBody(body);
}

}  // namespace Qmsy::API
