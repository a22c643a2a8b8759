// The base of the values that are a text: TEXT, URI and CAL-ADDRESS.
#pragma once

#include <string>

#include "ical/CICalendarValue.h"

namespace iCal {

// A TEXT value is read unescaped and written escaped; URI and CAL-ADDRESS values
// are read as they are and written without control characters other than TAB.
class CICalendarPlainTextValue : public CICalendarValue {
  public:
    ~CICalendarPlainTextValue() override;

    void parse(const std::string& value) override;
    void generate(std::ostream& os) const override;

    // UTF-8 as read.
    std::string text;

  protected:
    CICalendarPlainTextValue();
    explicit CICalendarPlainTextValue(const std::string& value);
    CICalendarPlainTextValue(const CICalendarPlainTextValue&) = default;
    CICalendarPlainTextValue& operator=(const CICalendarPlainTextValue&) = default;
};

}  // namespace iCal
