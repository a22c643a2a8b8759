// The groupware's reply to a user count request.
#pragma once

#include <cstdint>
#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// The number of users of the group. An "ng" reply sets only the status (no error text).
class HvTAPIUsersCountResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIUsersCountResponse();
    ~HvTAPIUsersCountResponse() override;

    // On "ok": the count becomes 0, then "allcnt" when it is a whole number.
    void parse(const std::string& body) override;

    int32_t getCount() const { return count_; }

  private:
    int32_t count_ = 0;
};

}  // namespace Qmsy::API
