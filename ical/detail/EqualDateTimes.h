// Date-times looked up by the equality of CICalendarDateTime::compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "runtime/CICalendarDateTime.h"

namespace iCal {
namespace detail {

// A set of date-times that answers, in logarithmic time, whether it holds one that
// CICalendarDateTime::compare finds equal to a given date-time: by the date when
// either side is date-only, by the six fields when the zones are equal (a floating
// zone equals every zone), else by POSIX seconds. The values are copied in as keys.
class EqualDateTimes {
  public:
    void add(const CICalendarDateTime& value);
    bool contains(const CICalendarDateTime& value) const;

  private:
    // The date fields, and the date and time fields, of a value.
    using Day = std::array<int32_t, 3>;
    using Fields = std::array<int32_t, 6>;
    struct Hash {
        template <std::size_t N>
        std::size_t operator()(const std::array<int32_t, N>& fields) const;
    };

    std::unordered_set<Day, Hash> days_;
    std::unordered_set<Day, Hash> dateOnlyDays_;
    std::unordered_set<Fields, Hash> timedFields_;
    std::unordered_set<Fields, Hash> floatingFields_;
    std::unordered_set<Fields, Hash> utcFields_;
    std::unordered_map<std::string, std::unordered_set<Fields, Hash>> namedFields_;
    std::unordered_set<int64_t> utcSeconds_;
    // POSIX seconds of values in named zones, with the TZIDs that have them.
    std::unordered_map<int64_t, std::unordered_set<std::string>> namedSeconds_;
};

}  // namespace detail
}  // namespace iCal
