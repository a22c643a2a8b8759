// A versions listing of the base service: an action without parameters.
#pragma once

#include <string>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// The caller names the service row and the action ("BaseGetUserVersions",
// "BaseGetOrganizationVersions"); the "parameters" element stays empty.
class CybozuAPIVersionsCommonRequest : public CybozuAPIBaseRequest {
  public:
    CybozuAPIVersionsCommonRequest(const Qmsy::Entity::HvTUser& user, const int& service,
                                   const std::string& action);
    ~CybozuAPIVersionsCommonRequest() override;

    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    int service_;
    std::string action_;
};

}  // namespace Qmsy::API
