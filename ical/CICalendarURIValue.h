// The URI value.
#pragma once

#include <string>

#include "ical/CICalendarPlainTextValue.h"

namespace iCal {

// Differs from the plain text value only in its type code and its clone, so a copy stays a URI
// value.
class CICalendarURIValue : public CICalendarPlainTextValue {
  public:
    CICalendarURIValue();
    explicit CICalendarURIValue(const std::string& value);
    ~CICalendarURIValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
};

}  // namespace iCal
