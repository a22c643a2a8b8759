// The UTC-OFFSET value.
#pragma once

#include <cstdint>

#include "ical/CICalendarValue.h"

namespace iCal {

// An offset in seconds east of UTC, written "+hhmm" or "+hhmmss".
class CICalendarUTCOffsetValue : public CICalendarValue {
  public:
    CICalendarUTCOffsetValue();
    explicit CICalendarUTCOffsetValue(int32_t seconds);
    ~CICalendarUTCOffsetValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // A text of 5 or 7 bytes: a sign byte ('+' positive, anything else negative),
    // then two-byte hours, minutes and optional seconds, each read as a decimal
    // number (a group without digits reads 0). Any other length gives 0.
    void parse(const std::string& text) override;
    // '-' when negative, else '+'; hours and minutes of the magnitude in at least
    // two digits each, then two digits of seconds only when they are not 0.
    void generate(std::ostream& os) const override;

    int32_t offsetSeconds;
};

}  // namespace iCal
