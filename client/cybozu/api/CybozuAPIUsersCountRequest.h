// The request behind a user count: every user, or the members of one organisation.
#pragma once

#include <string>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// For the group ids "", "all" and "0": "BaseGetUserVersions" without parameters (every
// user); for any other group id: "BaseGetOrganizationsById" for that organisation.
class CybozuAPIUsersCountRequest : public CybozuAPIBaseRequest {
  public:
    // The empty group id.
    explicit CybozuAPIUsersCountRequest(const Qmsy::Entity::HvTUser& user);
    CybozuAPIUsersCountRequest(const Qmsy::Entity::HvTUser& user, const std::string& groupId);
    ~CybozuAPIUsersCountRequest() override;

    // 0, the base service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // Nothing for every user; one "organization_id" element for an organisation.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    // True when the group id names every user.
    bool countsEveryUser() const;

    std::string groupId_;
};

}  // namespace Qmsy::API
