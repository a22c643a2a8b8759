// The reply to the reading of organisations, as groups.
#pragma once

#include <Poco/DOM/Node.h>

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/tamber/entity/HvTGroup.h"

namespace Qmsy::API {

// One group per child element of "base:BaseGetOrganizationsByIdResponse/returns", in reply
// order and without sub-groups: id from "key", name from "name" (UTF-8 as received), no
// telephone number, and the number of member users as the assigned count.
class CybozuAPIGroupsInfoResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIGroupsInfoResponse();
    ~CybozuAPIGroupsInfoResponse() override;

    // A copy of the groups read.
    std::vector<Qmsy::Entity::HvTGroup> getGroups() const { return groups_; }
    int getCount() const { return count_; }

    // The number of "user" children of the "members" children of `organization`, in decimal.
    static std::string countMembers(const Poco::XML::Node* organization);

  protected:
    // False when there is no returns element; an empty list is a success.
    bool parse(Poco::XML::Node* body) override;

  private:
    std::vector<Qmsy::Entity::HvTGroup> groups_;
    int count_ = 0;
};

}  // namespace Qmsy::API
