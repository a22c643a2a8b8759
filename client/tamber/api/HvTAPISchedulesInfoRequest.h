// The groupware's schedule list request: the personal schedule view over one or more spans.
#pragma once

#include <map>
#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// Views to ask for: the first day of each ("yyyymmdd") to its length ("2w", "w" or "d"),
// in ascending date order.
using DateProcList = std::map<std::string, std::string>;

// "schprivate" to the groupware's API program, one command per view, optionally preceded
// by "schpsetgen", the user's schedule display settings.
class HvTAPISchedulesInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPISchedulesInfoRequest();
    ~HvTAPISchedulesInfoRequest() override;

    // Sets the session cookie. One view without the settings: the plain form,
    // "cmd=schprivate", the session suffix, "id" (the groupware user id), "date" and "proc".
    // Otherwise the multicmd envelope: the settings command first when `withSettings`, then
    // one list command (date, proc) per view, then the session suffix; it carries no user
    // id. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const std::string& userId, const DateProcList& views, bool withSettings);
};

}  // namespace Qmsy::API
