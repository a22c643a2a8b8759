// The groupware's reply to a memo entry.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"

namespace Qmsy::API {

// On "ok": the id of the new memo.
class HvTAPIMemoEntryResponse : public HvTAPIBaseResponse {
  public:
    HvTAPIMemoEntryResponse();
    ~HvTAPIMemoEntryResponse() override;

    // Reads status and error text; on "ok" "id" when present.
    void parse(const std::string& body) override;

    const std::string& getId() const { return id_; }

  private:
    std::string id_;
};

}  // namespace Qmsy::API
