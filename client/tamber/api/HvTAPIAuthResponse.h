// The groupware's reply to a login.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// On "ok": the account's groupware user id and the new session id and token.
class HvTAPIAuthResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIAuthResponse();
    ~HvTAPIAuthResponse() override;

    // Reads status and error text; on "ok" "id", "rssid" and "STOKEN", each when present.
    void parse(const std::string& body) override;

    const std::string& getId() const { return id_; }
    const std::string& getRssId() const { return rssId_; }
    const std::string& getSToken() const { return sToken_; }

  private:
    std::string id_;
    std::string rssId_;
    std::string sToken_;
};

}  // namespace Qmsy::API
