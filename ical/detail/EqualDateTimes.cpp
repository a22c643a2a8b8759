/*
 * add files each value into several hashed sets keyed by its date, its six fields or its POSIX
 * seconds, split by date-only, floating, UTC and named zone. contains then walks compare's cases
 * in turn, and each case is a set look-up.
 */
#include "ical/detail/EqualDateTimes.h"

namespace iCal {
namespace detail {

namespace {

bool isFloating(const CICalendarDateTime& t) {
    // Floating means neither UTC nor a TZID.
    return !t.timezone.utc && t.timezone.tzid.empty();
}

}  // namespace

template <std::size_t N>
std::size_t EqualDateTimes::Hash::operator()(const std::array<int32_t, N>& fields) const {
    std::size_t hash = 0;
    for (const int32_t field : fields) {
        // Multiplies the running hash by a constant and XORs in each field as an unsigned value,
        // so field order changes the hash.
        hash = hash * 1000003u ^ static_cast<std::size_t>(static_cast<uint32_t>(field));
    }
    return hash;
}

void EqualDateTimes::add(const CICalendarDateTime& value) {
    const Day day{value.year, value.month, value.day};
    // days_ gets every value, so a date-only query matches a timed value of the same day.
    days_.insert(day);
    if (value.dateOnly) {
        dateOnlyDays_.insert(day);
        return;
    }
    const Fields fields{value.year,  value.month,   value.day,
                        value.hours, value.minutes, value.seconds};
    // timedFields_ holds every timed value whatever its zone, since a floating query equals any
    // zone with the same fields.
    timedFields_.insert(fields);
    if (isFloating(value)) {
        floatingFields_.insert(fields);
    } else if (value.timezone.utc) {
        utcFields_.insert(fields);
        utcSeconds_.insert(value.getPosixSeconds());
    } else {
        namedFields_[value.timezone.tzid].insert(fields);
        // Named values are indexed both by fields within their zone and by seconds across zones.
        namedSeconds_[value.getPosixSeconds()].insert(value.timezone.tzid);
    }
}

bool EqualDateTimes::contains(const CICalendarDateTime& value) const {
    const Day day{value.year, value.month, value.day};
    if (value.dateOnly) {
        // A date-only query compares by date alone, so any value on that day matches.
        return days_.count(day) != 0;
    }
    // A stored date-only value matches any timed query on its day.
    if (dateOnlyDays_.count(day) != 0) {
        return true;
    }
    const Fields fields{value.year,  value.month,   value.day,
                        value.hours, value.minutes, value.seconds};
    if (isFloating(value)) {
        // A floating query equals every zone, so the fields of any timed value decide.
        return timedFields_.count(fields) != 0;
    }
    // A floating stored value with the same fields equals this zoned query.
    if (floatingFields_.count(fields) != 0) {
        return true;
    }
    const int64_t seconds = value.getPosixSeconds();
    if (value.timezone.utc) {
        if (utcFields_.count(fields) != 0) {
            return true;
        }
        // Against UTC values the fields decide; against named ones the instant does.
        return namedSeconds_.count(seconds) != 0;
    }
    const auto same = namedFields_.find(value.timezone.tzid);
    if (same != namedFields_.end() && same->second.count(fields) != 0) {
        return true;
    }
    // A named query and a UTC value are compared by instant.
    if (utcSeconds_.count(seconds) != 0) {
        return true;
    }
    // The values of other named zones with these seconds.
    const auto named = namedSeconds_.find(seconds);
    // Values in the query's own zone were judged by fields above. So only a set with another TZID
    // matches: {A} for a query in A fails, while {A, B} matches.
    return named != namedSeconds_.end() &&
           (named->second.size() > 1 || named->second.count(value.timezone.tzid) == 0);
}

}  // namespace detail
}  // namespace iCal
