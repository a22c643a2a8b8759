// The base service's reading of organisations by id.
#pragma once

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// "BaseGetOrganizationsById" for a list of organisation ids, all in one request.
class CybozuAPIGroupsInfoRequest : public CybozuAPIBaseRequest {
  public:
    CybozuAPIGroupsInfoRequest(const Qmsy::Entity::HvTUser& user,
                               const std::vector<std::string>& organizationIds);
    ~CybozuAPIGroupsInfoRequest() override;

    // 0, the base service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // One "organization_id" element per id, in list order.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    std::vector<std::string> organizationIds_;
};

}  // namespace Qmsy::API
