// The CAL-ADDRESS value (a mailto: address of an attendee or organizer).
#pragma once

#include <string>

#include "ical/CICalendarPlainTextValue.h"

namespace iCal {

class CICalendarCalAddressValue : public CICalendarPlainTextValue {
  public:
    CICalendarCalAddressValue();
    explicit CICalendarCalAddressValue(const std::string& value);
    ~CICalendarCalAddressValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
};

}  // namespace iCal
