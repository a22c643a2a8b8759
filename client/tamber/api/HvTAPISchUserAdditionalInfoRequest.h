// The groupware's request for the edit pages of schedules.
#pragma once

#include <map>
#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::API {

// "schmod" to the groupware's API program, one command per schedule in a multicmd envelope
// (also for a single schedule).
class HvTAPISchUserAdditionalInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPISchUserAdditionalInfoRequest();
    ~HvTAPISchUserAdditionalInfoRequest() override;

    // Sets the session cookie. The body is the multicmd envelope with one schmod command per
    // id of `schedules` in ascending text order (numbered from 0; none for an empty map),
    // then the session suffix. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const std::map<std::string, Qmsy::Entity::HvTSchUser>& schedules);
};

}  // namespace Qmsy::API
