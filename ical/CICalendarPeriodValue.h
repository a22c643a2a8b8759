// The PERIOD value.
#pragma once

#include "ical/CICalendarValue.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

// Holds one period by value in `period`; clone copies the whole object, and the type code never
// changes.
class CICalendarPeriodValue : public CICalendarValue {
  public:
    CICalendarPeriodValue();
    explicit CICalendarPeriodValue(const CICalendarPeriod& value);
    ~CICalendarPeriodValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // CICalendarPeriod::parse: a text without '/' changes nothing.
    void parse(const std::string& text) override;
    void generate(std::ostream& os) const override;

    // Public, so callers read and set it directly; parse and generate act on it.
    CICalendarPeriod period;
};

}  // namespace iCal
