// The reply to the creation of a message thread.
#pragma once

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// Any reply without a fault is an accepted message; nothing of it is read.
class CybozuAPIMessageEntryResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIMessageEntryResponse();
    ~CybozuAPIMessageEntryResponse() override;

  protected:
    // Always true.
    bool parse(Poco::XML::Node* body) override;
};

}  // namespace Qmsy::API
