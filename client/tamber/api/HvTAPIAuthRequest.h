// The groupware's login request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "cmd=certify" to the groupware's API program with the login id and password; no session
// cookie, no session suffix.
class HvTAPIAuthRequest : public HvTAPIBaseRequest {
  public:
    HvTAPIAuthRequest();
    ~HvTAPIAuthRequest() override;

    // "cmd=certify&UserID=<login id>&_word=<password>", both encoded; sets Content-Length.
    // The body holds the password in the clear: it must never be logged.
    std::string buildBody(const std::string& loginId, const std::string& password);
};

}  // namespace Qmsy::API
