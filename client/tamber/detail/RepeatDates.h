// The occurrence dates of a schedule's repeat rule, computed locally.
#pragma once

#include <set>
#include <string>

#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::API::detail {

// True when `text` is "yyyymmdd" naming a day of the calendar (years 1000 to 9999).
bool isDateText(const std::string& text);

// The "yyyymmdd" dates on which the repeat rule of `schedule` ("d", "w", "m" or "y" with
// its interval, weekday mask and week of the month) falls between its start and end
// dates, both included, and between `first` and `last` ("yyyymmdd"; an empty or invalid
// bound leaves that side open). A month or year that lacks the day (the 31st, 29
// February, a fifth weekday) contributes nothing. Empty for a repeat on listed dates ("r"),
// no repeat, an invalid date or an interval that is not a whole number above 0. The work
// grows with the number of dates inside the bounds, not with the length of the series.
std::set<std::string> expandRepeatDates(const Qmsy::Entity::HvTSchUser& schedule,
                                        const std::string& first, const std::string& last);

}  // namespace Qmsy::API::detail
