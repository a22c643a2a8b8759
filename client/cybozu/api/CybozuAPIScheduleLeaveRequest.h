// The schedule service's removal of the user from an event's participants.
#pragma once

#include "client/cybozu/api/CybozuAPIScheduleWriteRequest.h"

namespace Qmsy::API {

// "ScheduleLeaveEventsFromRepeatEvent" for a repeating event, else "ScheduleLeaveEvents".
class CybozuAPIScheduleLeaveRequest : public CybozuAPIScheduleWriteRequest {
  public:
    using CybozuAPIScheduleWriteRequest::CybozuAPIScheduleWriteRequest;
    ~CybozuAPIScheduleLeaveRequest() override;

    std::string actionName() const override;
    bool entersNew() const override { return false; }
};

}  // namespace Qmsy::API
