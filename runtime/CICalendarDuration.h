// A signed span of time and its iCalendar DURATION text.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace iCal {

// The parts are magnitudes; the sign is `forward` alone. A span built from a
// number of seconds holds weeks only or no weeks at all; a parsed or assigned
// one may hold any mix.
class CICalendarDuration {
  public:
    // Forward, every part 0.
    CICalendarDuration();
    CICalendarDuration(const CICalendarDuration&) = default;
    CICalendarDuration& operator=(const CICalendarDuration&) = default;
    virtual ~CICalendarDuration();

    // Total seconds of all parts, negative when not forward.
    int64_t getTotalSeconds() const;

    // A whole number of weeks (zero included) becomes weeks only; anything else
    // days (any number of them), hours, minutes and seconds with no weeks.
    void setTotalSeconds(int64_t totalSeconds);

    // "-" when not forward, "P", then "nW" alone, or "nD" and a time part
    // "T nH nM nS" without the zero parts ("0M" between hours and seconds).
    void generate(std::ostream& os) const;

    // Reads the DURATION text left to right and sets the parts it names; the
    // others keep their values. Reading stops silently at the first character
    // out of place or at a number above 4294967295, keeping what was read.
    void parse(const std::string& text);

    bool forward;
    uint32_t weeks;
    uint32_t days;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;
};

}  // namespace iCal
