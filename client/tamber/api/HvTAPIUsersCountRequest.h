// The groupware's user count request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "cmd=setcmdusers" to the groupware's API program asking for one row, to read the total.
class HvTAPIUsersCountRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIUsersCountRequest();
    ~HvTAPIUsersCountRequest() override;

    // Sets the session cookie; the body is the command, the session suffix, then fldsort
    // SEQNO, gid ("all" for every user), order 1, num 1 and row 0. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const std::string& groupId);
};

}  // namespace Qmsy::API
