// The groupware's schedule delete request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::API {

// "schdel" to the groupware's API program: a whole schedule, or for a repeating one the
// occurrences that the delete kind names from a date on.
class HvTAPISchUserDeleteRequest : public HvTAPIBaseRequest {
  public:
    HvTAPISchUserDeleteRequest();
    ~HvTAPISchUserDeleteRequest() override;

    // Sets the session cookie. The body is "cmd=schdel", the session suffix and "sid"; for a
    // repeating schedule then "modkind" (`kind`) and, for the kinds "1" and "2", "seldate"
    // (`date`, "yyyymmdd"); and last an empty "message" and "sendhowto" 4. Every value is
    // encoded. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const Qmsy::Entity::HvTSchUser& schedule, const std::string& kind,
                          const std::string& date);
};

}  // namespace Qmsy::API
