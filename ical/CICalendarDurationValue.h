// The DURATION value.
#pragma once

#include "ical/CICalendarValue.h"
#include "runtime/CICalendarDuration.h"

namespace iCal {

class CICalendarDurationValue : public CICalendarValue {
  public:
    CICalendarDurationValue();
    explicit CICalendarDurationValue(const CICalendarDuration& value);
    ~CICalendarDurationValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // CICalendarDuration::parse: stops at the first byte it does not expect.
    void parse(const std::string& text) override;
    void generate(std::ostream& os) const override;

    CICalendarDuration duration;
};

}  // namespace iCal
