// The schedule service's registration or change of an event.
#pragma once

#include "client/cybozu/api/CybozuAPIScheduleWriteRequest.h"

namespace Qmsy::API {

// "ScheduleAddEvents" for an event never stored (id "-1"), "ScheduleModifyRepeatEvents" for
// a repeating event (the occurrences named by kind and date), else "ScheduleModifyEvents".
class CybozuAPIScheduleEntryRequest : public CybozuAPIScheduleWriteRequest {
  public:
    using CybozuAPIScheduleWriteRequest::CybozuAPIScheduleWriteRequest;
    ~CybozuAPIScheduleEntryRequest() override;

    std::string actionName() const override;
    // An addition, and a change of some occurrences of a repeating event, which Cybozu Office
    // stores as an event of its own; not a change of a whole event.
    bool entersNew() const override;

  protected:
    // The event's "schedule_event" element without its follows; for a repeating event's
    // change inside an "operation" element with "type" and "date" in that order.
    // Throws std::logic_error (MS932 message) for a member whose type cannot be written.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    bool isAddition() const;
};

}  // namespace Qmsy::API
