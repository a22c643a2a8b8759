/*
 * Builds the schref body for reading schedules by id. Exactly one id takes the plain form, and any
 * other count takes the multicmd envelope.
 */
#include "client/tamber/api/HvTAPISchUserInfoRequest.h"

#include <vector>

#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/detail/Multicmd.h"

namespace Qmsy::API {

namespace {

const char* const COMMAND = "schref";

}  // namespace

HvTAPISchUserInfoRequest::HvTAPISchUserInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPISchUserInfoRequest::~HvTAPISchUserInfoRequest() = default;

std::string HvTAPISchUserInfoRequest::buildBody(const std::string& rssId, const std::string& sToken,
                                                const std::set<std::string>& ids) {
    setSessionCookie(rssId);
    // Only exactly one id takes the plain form, so an empty set also goes down the multicmd path.
    if (ids.size() == 1) {
        std::string body = std::string("cmd=") + COMMAND + sessionSuffix(rssId, sToken);
        appendParam(body, "sid", *ids.begin());
        return finishBody(body);
    }
    std::vector<detail::MulticmdCommand> commands;
    for (const std::string& id : ids) {
        // The set iterates in ascending text order, and the response relies on that order to map
        // each reply number back to its id.
        commands.push_back({COMMAND, {{"sid", id}}});
    }
    return finishBody(detail::multicmdField(commands) + sessionSuffix(rssId, sToken));
}

}  // namespace Qmsy::API
