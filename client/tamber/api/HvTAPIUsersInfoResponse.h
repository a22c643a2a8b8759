// The groupware's reply to a user list request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::API {

// Collects the users of every reply it parses, in reply order, and the number of users of
// the group as the last reply gives it. An "ng" reply sets only the status (no error text).
class HvTAPIUsersInfoResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIUsersInfoResponse();
    ~HvTAPIUsersInfoResponse() override;

    // The total becomes 0; on "ok" "allcnt" when it is a whole number, and one user (id and
    // Name, no users row) per entry appended to the users.
    void parse(const std::string& body) override;

    std::vector<Qmsy::Entity::HvTUser> getUsers() const { return users_; }
    int32_t getAllCount() const { return allCount_; }

  private:
    std::vector<Qmsy::Entity::HvTUser> users_;
    int32_t allCount_ = 0;
};

}  // namespace Qmsy::API
