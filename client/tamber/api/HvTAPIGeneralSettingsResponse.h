// The groupware's reply to a schedule display settings request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// On "ok": the user's time unit of the schedule view and whether the user may restrict a
// schedule's disclosure ("1").
class HvTAPIGeneralSettingsResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIGeneralSettingsResponse();
    ~HvTAPIGeneralSettingsResponse() override;

    // Reads status and error text; on "ok" "unit" and "openperm" in their text forms, each
    // when present.
    void parse(const std::string& body) override;

    const std::string& getUnit() const { return unit_; }
    const std::string& getOpenPerm() const { return openPerm_; }

  private:
    std::string unit_;
    std::string openPerm_;
};

}  // namespace Qmsy::API
