/*
 * Builds the schprivate list body. A single view without settings takes the plain form, and
 * anything else takes the multicmd envelope, with the settings command first when asked for.
 */
#include "client/tamber/api/HvTAPISchedulesInfoRequest.h"

#include <vector>

#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/detail/Multicmd.h"

namespace Qmsy::API {

namespace {

const char* const LIST_COMMAND = "schprivate";
const char* const SETTINGS_COMMAND = "schpsetgen";

}  // namespace

HvTAPISchedulesInfoRequest::HvTAPISchedulesInfoRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::REPEATABLE) {}

HvTAPISchedulesInfoRequest::~HvTAPISchedulesInfoRequest() = default;

std::string HvTAPISchedulesInfoRequest::buildBody(const std::string& rssId,
                                                  const std::string& sToken,
                                                  const std::string& userId,
                                                  const DateProcList& views, bool withSettings) {
    setSessionCookie(rssId);
    // An empty view map also takes the multicmd path; with settings it then carries only the
    // settings command.
    if (views.size() == 1 && !withSettings) {
        std::string body = std::string("cmd=") + LIST_COMMAND + sessionSuffix(rssId, sToken);
        // Only the plain form names the user; multicmd list commands carry just date and proc.
        appendParam(body, "id", userId);
        appendParam(body, "date", views.begin()->first);
        appendParam(body, "proc", views.begin()->second);
        return finishBody(body);
    }
    std::vector<detail::MulticmdCommand> commands;
    if (withSettings) {
        // Placed first so it becomes command 0, which the response reads as the settings reply
        // when withSettings is set.
        commands.push_back({SETTINGS_COMMAND, {}});
    }
    for (const auto& [date, proc] : views) {
        commands.push_back({LIST_COMMAND, {{"date", date}, {"proc", proc}}});
    }
    return finishBody(detail::multicmdField(commands) + sessionSuffix(rssId, sToken));
}

}  // namespace Qmsy::API
