// The INTEGER value.
#pragma once

#include <cstdint>

#include "ical/CICalendarValue.h"

namespace iCal {

class CICalendarIntegerValue : public CICalendarValue {
  public:
    CICalendarIntegerValue();
    explicit CICalendarIntegerValue(int32_t value);
    ~CICalendarIntegerValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // Leading white space and one sign accepted, reading stops at the first
    // non-digit, no digits give 0, a number beyond 32 bits gives the nearest limit.
    void parse(const std::string& text) override;
    void generate(std::ostream& os) const override;

    int32_t number;
};

}  // namespace iCal
