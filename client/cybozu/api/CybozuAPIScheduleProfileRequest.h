// The schedule service's reading of the schedule profiles.
#pragma once

#include "client/cybozu/api/CybozuAPIBaseRequest.h"

namespace Qmsy::API {

// "ScheduleGetProfiles": the user's personal profile, and the system profile when asked.
class CybozuAPIScheduleProfileRequest : public CybozuAPIBaseRequest {
  public:
    CybozuAPIScheduleProfileRequest(const Qmsy::Entity::HvTUser& user, bool includeSystemProfile);
    ~CybozuAPIScheduleProfileRequest() override;

    // 1, the schedule service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

  protected:
    // The attribute "include_system_profile" ("true" or "false") on the parameters element.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    bool includeSystemProfile_;
};

}  // namespace Qmsy::API
