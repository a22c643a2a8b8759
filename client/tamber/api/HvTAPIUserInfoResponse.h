// The groupware's reply to a user information request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// On "ok": the user's name (UTF-8) and level ("1" for an administrator).
class HvTAPIUserInfoResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIUserInfoResponse();
    ~HvTAPIUserInfoResponse() override;

    // Reads status and error text; on "ok" "Name" and "level", each when present.
    void parse(const std::string& body) override;

    const std::string& getName() const { return name_; }
    const std::string& getLevel() const { return level_; }

  private:
    std::string name_;
    std::string level_;
};

}  // namespace Qmsy::API
