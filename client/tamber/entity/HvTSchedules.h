// The result of a personal schedule listing.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::Entity {

// The records of a listing by schedule id, the ids of the periodically repeating ones, the
// user's add permission and the span of dates the records cover. A plain value.
class HvTSchedules {
  public:
    HvTSchedules();
    HvTSchedules(const HvTSchedules&) = default;
    HvTSchedules& operator=(const HvTSchedules&) = default;
    HvTSchedules(HvTSchedules&&) = default;
    HvTSchedules& operator=(HvTSchedules&&) = default;
    virtual ~HvTSchedules();

    // The records by schedule id.
    std::map<std::string, HvTSchUser> schedules;
    // Ids of the records whose repeat is set and is not "r".
    std::set<std::string> repeatedScheduleIds;

    const std::string& getAccessAdd() const { return accessAdd_; }
    void setAccessAdd(const std::string& value) { accessAdd_ = value; }
    // The earliest start date of the records, "yyyymmdd"; empty when none has one.
    const std::string& getStartDateMin() const { return startDateMin_; }
    void setStartDateMin(const std::string& value) { startDateMin_ = value; }
    // The latest end date of the records, "yyyymmdd"; empty when none has one.
    const std::string& getEndDateMax() const { return endDateMax_; }
    void setEndDateMax(const std::string& value) { endDateMax_ = value; }

    // Empties the texts, the records and the ids.
    void clear();

  private:
    std::string accessAdd_;
    std::string startDateMin_;
    std::string endDateMax_;
};

// "{accessAdd=.., startDateMin=.., endDateMax=.., repeatedScheduleIds={..},
// numberOfSchedules=N}"; the records themselves are not written.
std::ostream& operator<<(std::ostream& os, const HvTSchedules& schedules);

}  // namespace Qmsy::Entity
