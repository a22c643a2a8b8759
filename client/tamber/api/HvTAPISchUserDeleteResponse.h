// The groupware's reply to a schedule delete request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// Judged by its status and error text, and on "ng" by its error number (the groupware's
// -10008 says that it does not know the schedule).
class HvTAPISchUserDeleteResponse : public HvTAPIBaseResponse {
  public:
    HvTAPISchUserDeleteResponse();
    ~HvTAPISchUserDeleteResponse() override;

    // Reads status and error text, and on "ng" with both "errorno" and "errormessage" the
    // error number (text form).
    void parse(const std::string& body) override;

    const std::string& getErrorNo() const { return errorNo_; }

  private:
    std::string errorNo_;
};

}  // namespace Qmsy::API
