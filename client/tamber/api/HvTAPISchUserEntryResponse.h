// The groupware's reply to a schedule entry request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// On "ok": the id of the schedule registered; on "ng": the error number, beside the error
// text.
class HvTAPISchUserEntryResponse : public HvTAPIBaseResponse {
  public:
    HvTAPISchUserEntryResponse();
    ~HvTAPISchUserEntryResponse() override;

    // Reads status and error text; on "ok" "sid" when present; on "ng" with both "errorno"
    // and "errormessage" the error number (text forms).
    void parse(const std::string& body) override;

    const std::string& getSid() const { return sid_; }
    const std::string& getErrorNo() const { return errorNo_; }

  private:
    std::string sid_;
    std::string errorNo_;
};

}  // namespace Qmsy::API
