// The reply to the lookup of a user by login name.
#pragma once

#include <string>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// The id of the user found: the "key" of the first element at
// "base:BaseGetUsersByLoginNameResponse/returns/user" below the body.
class CybozuAPIAuthResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIAuthResponse();
    ~CybozuAPIAuthResponse() override;

    // Empty until a reply named a user.
    const std::string& getUserId() const { return userId_; }

  protected:
    // False when there is no such user element, or it has no "key" or an empty one: a reply
    // that names no user id does not count as a login.
    bool parse(Poco::XML::Node* body) override;

  private:
    std::string userId_;
};

}  // namespace Qmsy::API
