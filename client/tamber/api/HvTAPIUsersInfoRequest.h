// The groupware's user list request.
#pragma once

#include <cstdint>
#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "cmd=setcmdusers" to the groupware's API program: a page of the users of a group.
class HvTAPIUsersInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIUsersInfoRequest();
    ~HvTAPIUsersInfoRequest() override;

    // Sets the session cookie; the body is the command, the session suffix, then fldsort,
    // gid, order, num and row. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken, int32_t num,
                          int32_t row, const std::string& groupId, const std::string& sortField,
                          const std::string& order);
};

}  // namespace Qmsy::API
