// The DATE and DATE-TIME value.
#pragma once

#include "ical/CICalendarValue.h"
#include "runtime/CICalendarDateTime.h"

namespace iCal {

// A date-time; DATE when it is date only, else DATE-TIME. The TZID is not part of
// the text: the property sets it on `dateTime` before parsing.
class CICalendarDateTimeValue : public CICalendarValue {
  public:
    CICalendarDateTimeValue();
    explicit CICalendarDateTimeValue(const CICalendarDateTime& value);
    ~CICalendarDateTimeValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // CICalendarDateTime::parse: a text of 7 bytes or fewer changes nothing.
    void parse(const std::string& text) override;
    void generate(std::ostream& os) const override;

    CICalendarDateTime dateTime;
};

}  // namespace iCal
