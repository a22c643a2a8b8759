// The groupware's reply to a schedule delete request.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// Judged by its status and error text alone.
class HvTAPISchUserDeleteResponse : public HvTAPIBaseResponse {
  public:
    HvTAPISchUserDeleteResponse();
    ~HvTAPISchUserDeleteResponse() override;

    // Reads status and error text.
    void parse(const std::string& body) override;
};

}  // namespace Qmsy::API
