// The reply to the removal of events.
#pragma once

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// Any reply without a fault is a success; nothing of it is read.
class CybozuAPIScheduleDeleteResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIScheduleDeleteResponse();
    ~CybozuAPIScheduleDeleteResponse() override;

  protected:
    // Always true.
    bool parse(Poco::XML::Node* body) override;
};

}  // namespace Qmsy::API
