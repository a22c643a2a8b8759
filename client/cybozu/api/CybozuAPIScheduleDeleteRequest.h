// The schedule service's removal of an event or of occurrences of a repeating event.
#pragma once

#include "client/cybozu/api/CybozuAPIScheduleWriteRequest.h"

namespace Qmsy::API {

// "ScheduleRemoveEventsFromRepeatEvent" for a repeating event, else "ScheduleRemoveEvents".
class CybozuAPIScheduleDeleteRequest : public CybozuAPIScheduleWriteRequest {
  public:
    using CybozuAPIScheduleWriteRequest::CybozuAPIScheduleWriteRequest;
    ~CybozuAPIScheduleDeleteRequest() override;

    std::string actionName() const override;
    bool entersNew() const override { return false; }
};

}  // namespace Qmsy::API
