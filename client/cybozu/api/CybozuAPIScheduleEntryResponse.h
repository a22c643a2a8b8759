// The reply to the registration or change of an event.
#pragma once

#include <memory>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuSchedule.h"

namespace Qmsy::API {

// The event as the server stored it: the first "schedule_event" at
// "schedule:ScheduleAddEventsResponse/returns" or "schedule:ScheduleModifyEventsResponse/returns";
// for a repeating event's change the "modified" and "original" children of
// "schedule:ScheduleModifyRepeatEventsResponse/returns/result".
class CybozuAPIScheduleEntryResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIScheduleEntryResponse();
    ~CybozuAPIScheduleEntryResponse() override;

    // The event read back (the changed one for a repeat change); empty before.
    const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& getSchedule() const { return schedule_; }
    // The event before a repeat change; empty for the other replies.
    const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& getOriginalSchedule() const {
        return originalSchedule_;
    }

  protected:
    // False when none of the paths is there, or a repeat change's result lacks "original"
    // or "modified".
    bool parse(Poco::XML::Node* body) override;

  private:
    std::shared_ptr<Qmsy::Entity::CybozuSchedule> schedule_;
    std::shared_ptr<Qmsy::Entity::CybozuSchedule> originalSchedule_;
};

}  // namespace Qmsy::API
