// The reply to the reading of several users.
#pragma once

#include <Poco/DOM/Node.h>

#include <vector>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::API {

// One user per child element of "base:BaseGetUsersByIdResponse/returns", in reply order:
// id from "key", name from "name" (UTF-8 as received), the organization flag set when the
// element has an "organization" child.
class CybozuAPIUsersInfoResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIUsersInfoResponse();
    ~CybozuAPIUsersInfoResponse() override;

    // A copy of the users read.
    std::vector<Qmsy::Entity::HvTUser> getUsers() const { return users_; }
    int getCount() const { return count_; }

    // Whether `user` has a child element whose qualified name is "organization".
    static bool hasOrganizationChild(const Poco::XML::Node* user);

  protected:
    // False when there is no returns element; an empty list is a success.
    bool parse(Poco::XML::Node* body) override;

  private:
    std::vector<Qmsy::Entity::HvTUser> users_;
    int count_ = 0;
};

}  // namespace Qmsy::API
