/*
 * Holds one 32-bit INTEGER value, read through detail::readDecimal and written in decimal; a
 * default-built value is 0.
 */
#include "ical/CICalendarIntegerValue.h"

#include "ical/detail/ValueText.h"

namespace iCal {

CICalendarIntegerValue::CICalendarIntegerValue() : number(0) {}

CICalendarIntegerValue::CICalendarIntegerValue(int32_t value) : number(value) {}

CICalendarIntegerValue::~CICalendarIntegerValue() = default;

std::unique_ptr<CICalendarValue> CICalendarIntegerValue::clone() const {
    return std::make_unique<CICalendarIntegerValue>(*this);
}

int CICalendarIntegerValue::getType() const {
    return INTEGER;
}

void CICalendarIntegerValue::parse(const std::string& text) {
    number = detail::readDecimal(text);
}

void CICalendarIntegerValue::generate(std::ostream& os) const {
    // std::to_string writes '-' for negatives and never a '+', so a parsed "+5" is written back as
    // "5".
    os << std::to_string(number);
}

}  // namespace iCal
