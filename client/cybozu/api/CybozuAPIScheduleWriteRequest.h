// What the schedule write requests share: the event written and the occurrences named.
#pragma once

#include <memory>
#include <string>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/entity/CybozuSchedule.h"

namespace Qmsy::API {

// A request of the schedule service about one event (shared with the caller) and, for a
// repeating event, the occurrences named by a kind and a date. Its parameters name the event
// by reference; the entry request writes the event itself instead.
class CybozuAPIScheduleWriteRequest : public CybozuAPIBaseRequest {
  public:
    // `kind`: "1" the occurrence on `date`, "2" that one and the later ones, "3" all, written
    // as the type "this", "after" or "all" (any other kind: an empty type). `date`:
    // "YYYYMMDD", written as "YYYY-MM-DD" (characters after the eighth dropped), or empty.
    // Throws std::out_of_range for a date of one to five characters.
    // REQUIRES: `schedule` is not null.
    CybozuAPIScheduleWriteRequest(const Qmsy::Entity::HvTUser& user,
                                  std::shared_ptr<Qmsy::Entity::CybozuSchedule> schedule,
                                  const std::string& kind, const std::string& date);
    ~CybozuAPIScheduleWriteRequest() override;

    // 1, the schedule service.
    int apiType() const override;

    const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& getSchedule() const { return schedule_; }
    const std::string& getType() const { return type_; }
    const std::string& getDate() const { return date_; }
    // Whether the request is about every occurrence of the event (the type "all").
    bool isWholeEvent() const;

  protected:
    // For a repeating event one empty "operation" element with "event_id", "type" and
    // "date" in that order; else one "event_id" element holding the event's id.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    std::shared_ptr<Qmsy::Entity::CybozuSchedule> schedule_;
    std::string type_;
    std::string date_;
};

}  // namespace Qmsy::API
