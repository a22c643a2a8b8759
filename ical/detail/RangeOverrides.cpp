#include "ical/detail/RangeOverrides.h"

#include <algorithm>

#include "ical/detail/InstanceOrder.h"

namespace iCal::detail {

namespace {

// More than any distance between the sort key of a date-time and the moments that
// CICalendarDateTime::compare finds equal to it (a whole day for a date, and the offsets
// of two zones): starts farther than this from a date are before or after it by their keys.
constexpr int64_t SLACK_SECONDS = 2 * 86400;

}  // namespace

void RangeOverrides::add(CICalendarComponentRecur* override, const CICalendarDateTime& start) {
    entries_.push_back(Entry{timeKey(start), &start, override});
}

std::size_t RangeOverrides::bisectionSteps() const {
    std::size_t steps = 1;
    for (std::size_t size = entries_.size(); size > 1; size /= 2) {
        ++steps;
    }
    return steps;
}

bool RangeOverrides::sort() {
    if (entries_.empty()) {
        return true;
    }
    if (!budget_.step(entries_.size() * bisectionSteps())) {
        return false;
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return true;
}

bool RangeOverrides::lastStartingAfter(const CICalendarDateTime& date,
                                       CICalendarComponentRecur*& owner) {
    const int64_t key = timeKey(date);
    // From the latest start down; starts more than the slack before the date cannot be
    // after it.
    for (std::size_t i = entries_.size(); i > 0 && entries_[i - 1].key > key - SLACK_SECONDS; --i) {
        if (!budget_.step()) {
            return false;
        }
        if (entries_[i - 1].start->compare(date) > 0) {
            owner = entries_[i - 1].override;
            return true;
        }
    }
    return true;
}

bool RangeOverrides::lastStartingBefore(const CICalendarDateTime& date,
                                        CICalendarComponentRecur*& owner) {
    if (entries_.empty()) {
        return true;
    }
    if (!budget_.step(bisectionSteps())) {
        return false;
    }
    const int64_t key = timeKey(date);
    // Starts from the slack after the date on cannot be before it; one more than the
    // slack before it is.
    const auto end =
        std::lower_bound(entries_.begin(), entries_.end(), key + SLACK_SECONDS,
                         [](const Entry& entry, int64_t bound) { return entry.key < bound; });
    for (auto it = end; it != entries_.begin();) {
        --it;
        if (!budget_.step()) {
            return false;
        }
        if (it->start->compare(date) < 0) {
            owner = it->override;
            return true;
        }
    }
    return true;
}

}  // namespace iCal::detail
