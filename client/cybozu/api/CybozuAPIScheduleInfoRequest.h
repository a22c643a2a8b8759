// The schedule service's reading of events: those of a period, or those of given ids.
#pragma once

#include <set>
#include <string>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "runtime/CICalendarDateTime.h"

namespace Qmsy::API {

// "ScheduleGetEventsById" when it holds event ids, else "ScheduleGetEvents" for its period.
class CybozuAPIScheduleInfoRequest : public CybozuAPIBaseRequest {
  public:
    // The events of the period from `start` to `end`.
    CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user,
                                 const iCal::CICalendarDateTime& start,
                                 const iCal::CICalendarDateTime& end);
    // The events of `eventIds`, one request for all.
    CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user,
                                 const std::set<std::string>& eventIds);
    // The event `eventId`.
    CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user, const std::string& eventId);
    ~CybozuAPIScheduleInfoRequest() override;

    // 1, the schedule service.
    int apiType() const override;
    std::string actionName() const override;
    bool entersNew() const override { return false; }

    // "%4d-%02d-%02dT%02d:%02d:%02dZ" of the value's fields as they are held: its zone is
    // not applied.
    static std::string periodText(const iCal::CICalendarDateTime& value);

  protected:
    // One "event_id" element per id in ascending byte order; without ids the attributes
    // "start" and "end" of the parameters element (periodText of each).
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    iCal::CICalendarDateTime start_;
    iCal::CICalendarDateTime end_;
    std::set<std::string> eventIds_;
};

}  // namespace Qmsy::API
