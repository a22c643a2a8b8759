// The reply to a user count: the user ids of every user or of one organisation's members.
#pragma once

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// The "id" of each child of "base:BaseGetUserVersionsResponse/returns", else of the
// "members" child of the first organisation at
// "base:BaseGetOrganizationsByIdResponse/returns/organization" (none without members).
class CybozuAPIUsersCountResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIUsersCountResponse();
    ~CybozuAPIUsersCountResponse() override;

    int getCount() const { return count_; }
    // In reply order; a missing id reads as an empty entry.
    const std::vector<std::string>& getIds() const { return ids_; }

  protected:
    // False when neither the returns of the user versions nor an organisation is there.
    bool parse(Poco::XML::Node* body) override;

  private:
    // Appends the "id" of every child element of `parent`.
    void collect(const Poco::XML::Node* parent);

    int count_ = 0;
    std::vector<std::string> ids_;
};

}  // namespace Qmsy::API
