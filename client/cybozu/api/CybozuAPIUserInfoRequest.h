// The base service's reading of one user by id.
#pragma once

#include <string>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// "BaseGetUsersById" for one user id.
class CybozuAPIUserInfoRequest : public CybozuAPIBaseRequest {
  public:
    CybozuAPIUserInfoRequest(const Qmsy::Entity::HvTUser& user, const std::string& userId);
    ~CybozuAPIUserInfoRequest() override;

    // 0, the base service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // One "user_id" element holding the id.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    std::string userId_;
};

}  // namespace Qmsy::API
