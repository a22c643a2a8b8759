// The reply to a reading of events.
#pragma once

#include <memory>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuSchedule.h"

namespace Qmsy::API {

// The schedule of every "schedule_event" child of "schedule:ScheduleGetEventsResponse/returns"
// (else "schedule:ScheduleGetEventsByIdResponse/returns"), in reply order; other children
// are passed over.
class CybozuAPIScheduleInfoResponse : public CybozuAPIBaseResponse {
  public:
    // With `requireSchedule`, a reply that holds no schedule is one the response cannot read.
    explicit CybozuAPIScheduleInfoResponse(bool requireSchedule = false);
    ~CybozuAPIScheduleInfoResponse() override;

    const std::vector<std::shared_ptr<Qmsy::Entity::CybozuSchedule>>& getSchedules() const {
        return schedules_;
    }

  protected:
    // False when neither returns element is there (or no schedule is, when one is required).
    bool parse(Poco::XML::Node* body) override;

  private:
    bool requireSchedule_;
    std::vector<std::shared_ptr<Qmsy::Entity::CybozuSchedule>> schedules_;
};

}  // namespace Qmsy::API
