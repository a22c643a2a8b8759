// The result of a schedule listing: schedules by event id, with the listing's bounds.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "client/cybozu/entity/CybozuSchedule.h"

namespace Qmsy::Entity {

// Schedules under their event ids in byte-wise order ("10" before "9"), shared with whoever
// else holds them, plus the ids of repeating events and the listing's lower and upper date.
class CybozuSchedules {
  public:
    using ScheduleMap = std::map<std::string, std::shared_ptr<CybozuSchedule>>;

    CybozuSchedules();
    virtual ~CybozuSchedules();

    // Inserts the schedule under its id; an id already present keeps its schedule.
    void add(const std::shared_ptr<CybozuSchedule>& schedule);
    // Empties the map, the set and both bounds.
    void clear();

    const std::string& getStartDateMin() const { return startDateMin_; }
    void setStartDateMin(const std::string& value) { startDateMin_ = value; }
    const std::string& getEndDateMax() const { return endDateMax_; }
    void setEndDateMax(const std::string& value) { endDateMax_ = value; }
    ScheduleMap& getSchedules() { return schedules_; }
    const ScheduleMap& getSchedules() const { return schedules_; }
    std::set<std::string>& getRepeatedScheduleIds() { return repeatedScheduleIds_; }
    const std::set<std::string>& getRepeatedScheduleIds() const { return repeatedScheduleIds_; }

  private:
    ScheduleMap schedules_;
    std::set<std::string> repeatedScheduleIds_;
    std::string startDateMin_;
    std::string endDateMax_;
};

// "{startDateMin=.., endDateMax=.., repeatedScheduleIds={a,b}, numberOfSchedules=N}".
std::ostream& operator<<(std::ostream& os, const CybozuSchedules& schedules);

}  // namespace Qmsy::Entity
