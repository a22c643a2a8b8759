// The groupware's reply to a group list request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/entity/HvTGroup.h"

namespace Qmsy::API {

// Collects the groups of every reply it parses, in reply order, and the number of groups
// under the parent. An "ng" reply sets only the status (no error text).
class HvTAPIGroupsInfoResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIGroupsInfoResponse();
    ~HvTAPIGroupsInfoResponse() override;

    // On "ok": "allcnt" when it is a whole number, and one group (id, Name, Tel,
    // assigncount, without sub-groups) per entry appended to the groups.
    void parse(const std::string& body) override;

    std::vector<Qmsy::Entity::HvTGroup> getGroups() const { return groups_; }
    int32_t getAllCount() const { return allCount_; }

  private:
    std::vector<Qmsy::Entity::HvTGroup> groups_;
    int32_t allCount_ = 0;
};

}  // namespace Qmsy::API
