// The value of the types the model keeps as their text: BINARY, BOOLEAN, FLOAT, TIME and unknown
// codes.
#pragma once

#include <string>

#include "ical/CICalendarValue.h"

namespace iCal {

// Keeps the text as read and reports the code it was made for.
class CICalendarDummyValue : public CICalendarValue {
  public:
    explicit CICalendarDummyValue(int type);
    ~CICalendarDummyValue() override;

    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    void parse(const std::string& value) override;
    // The text without control characters other than TAB.
    void generate(std::ostream& os) const override;

    int typeCode;
    std::string text;
};

}  // namespace iCal
