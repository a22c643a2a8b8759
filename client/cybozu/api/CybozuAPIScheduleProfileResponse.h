// The reply to the reading of the schedule profiles.
#pragma once

#include <memory>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuPersonalProfile.h"
#include "client/cybozu/entity/CybozuSystemProfile.h"

namespace Qmsy::API {

// The profiles at "schedule:ScheduleGetProfilesResponse/returns/personal_profile" and
// ".../system_profile"; each pointer stays empty when its element is missing.
class CybozuAPIScheduleProfileResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIScheduleProfileResponse();
    ~CybozuAPIScheduleProfileResponse() override;

    const std::shared_ptr<Qmsy::Entity::CybozuPersonalProfile>& getPersonalProfile() const {
        return personalProfile_;
    }
    const std::shared_ptr<Qmsy::Entity::CybozuSystemProfile>& getSystemProfile() const {
        return systemProfile_;
    }

  protected:
    // True whatever the body holds (a profile whose numbers do not convert makes the reply
    // unreadable, see CybozuAPIBaseResponse::parseEnvelope).
    bool parse(Poco::XML::Node* body) override;

  private:
    std::shared_ptr<Qmsy::Entity::CybozuPersonalProfile> personalProfile_;
    std::shared_ptr<Qmsy::Entity::CybozuSystemProfile> systemProfile_;
};

}  // namespace Qmsy::API
