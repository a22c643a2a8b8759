/*
 * Builds one multicmd body that asks for the edit page of every schedule in a map keyed by
 * schedule id.
 */
#include "client/tamber/api/HvTAPISchUserAdditionalInfoRequest.h"

#include <vector>

#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/detail/Multicmd.h"

namespace Qmsy::API {

HvTAPISchUserAdditionalInfoRequest::HvTAPISchUserAdditionalInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPISchUserAdditionalInfoRequest::~HvTAPISchUserAdditionalInfoRequest() = default;

std::string HvTAPISchUserAdditionalInfoRequest::buildBody(
    const std::string& rssId, const std::string& sToken,
    const std::map<std::string, Qmsy::Entity::HvTSchUser>& schedules) {
    setSessionCookie(rssId);
    std::vector<detail::MulticmdCommand> commands;
    // The map iterates in ascending id text order. The reply's command numbers follow this same
    // order, so the response side must number its map the same way.
    for (const auto& entry : schedules) {
        commands.push_back({"schmod", {{"sid", entry.first}}});
    }
    return finishBody(detail::multicmdField(commands) + sessionSuffix(rssId, sToken));
}

}  // namespace Qmsy::API
