// The groupware's group list request: one level of the group tree.
#pragma once

#include <cstdint>
#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "cmd=setcmdgroups" to the groupware's API program: a page of the groups under one parent.
class HvTAPIGroupsInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIGroupsInfoRequest();
    ~HvTAPIGroupsInfoRequest() override;

    // Sets the session cookie; the body is the command, the session suffix, then fldsort
    // SEQNO, pgid (empty for the top level), order 1, num and row. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken, int32_t num,
                          int32_t row, const std::string& parentId);
};

}  // namespace Qmsy::API
