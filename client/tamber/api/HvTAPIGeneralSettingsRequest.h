// The groupware's request for a user's schedule display settings.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "schpsetgen" to the groupware's API program: the display settings of the session's user.
class HvTAPIGeneralSettingsRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIGeneralSettingsRequest();
    ~HvTAPIGeneralSettingsRequest() override;

    // Sets the session cookie; the body is "cmd=schpsetgen" and the session suffix.
    // Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken);
};

}  // namespace Qmsy::API
