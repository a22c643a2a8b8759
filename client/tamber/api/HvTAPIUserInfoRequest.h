// The groupware's user information request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "cmd=constructmsetcmduserinfo" to the groupware's user-information program: one user's
// name and level.
class HvTAPIUserInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIUserInfoRequest();
    ~HvTAPIUserInfoRequest() override;

    // Sets the session cookie; the body is the command, the session suffix and id. Sets
    // Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const std::string& userId);
};

}  // namespace Qmsy::API
