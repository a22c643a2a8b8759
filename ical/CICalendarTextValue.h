// The TEXT value: escaped on writing, unescaped on reading.
#pragma once

#include <string>

#include "ical/CICalendarPlainTextValue.h"

namespace iCal {

class CICalendarTextValue : public CICalendarPlainTextValue {
  public:
    CICalendarTextValue();
    explicit CICalendarTextValue(const std::string& value);
    ~CICalendarTextValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
};

}  // namespace iCal
