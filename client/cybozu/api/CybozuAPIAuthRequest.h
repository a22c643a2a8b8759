// The base service's lookup of a user by login name.
#pragma once

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// "BaseGetUsersByLoginName" for the request user's own login id: the reply names the user
// whose login id and password sign the envelope, which makes it the client's login check.
class CybozuAPIAuthRequest : public CybozuAPIBaseRequest {
  public:
    explicit CybozuAPIAuthRequest(const Qmsy::Entity::HvTUser& user);
    ~CybozuAPIAuthRequest() override;

    // 0, the base service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // One "login_name" element holding the user's login id in UTF-8.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;
};

}  // namespace Qmsy::API
