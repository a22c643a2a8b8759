// The base service's reading of several users by id.
#pragma once

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// "BaseGetUsersById" for a list of user ids, all in one request.
class CybozuAPIUsersInfoRequest : public CybozuAPIBaseRequest {
  public:
    CybozuAPIUsersInfoRequest(const Qmsy::Entity::HvTUser& user,
                              const std::vector<std::string>& userIds);
    ~CybozuAPIUsersInfoRequest() override;

    // 0, the base service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // One "user_id" element per id, in list order.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    std::vector<std::string> userIds_;
};

}  // namespace Qmsy::API
