// The groupware's memo entry request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/entity/HvTMemo.h"

namespace Qmsy::API {

// "cmd=memocmdentry" to the groupware's API program with the fields of a memo.
class HvTAPIMemoEntryRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIMemoEntryRequest();
    ~HvTAPIMemoEntryRequest() override;

    // Sets the session cookie; the body is the command, the session suffix, each non-empty
    // field of whom, reqid, reqdetail, memo and Tel in that order, then one "otherto" per
    // recipient in ascending order, every value encoded. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const Qmsy::Entity::HvTMemo& memo);
};

}  // namespace Qmsy::API
