// The reply to leaving events.
#pragma once

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// Any reply without a fault is a success; nothing of it is read.
class CybozuAPIScheduleLeaveResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIScheduleLeaveResponse();
    ~CybozuAPIScheduleLeaveResponse() override;

  protected:
    // Always true.
    bool parse(Poco::XML::Node* body) override;
};

}  // namespace Qmsy::API
