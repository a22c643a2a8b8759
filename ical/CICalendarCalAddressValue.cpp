/*
 * A CAL-ADDRESS value that keeps the plain-text storage of its base and differs only in its type
 * code and in cloning to its own class.
 */
#include "ical/CICalendarCalAddressValue.h"

namespace iCal {

CICalendarCalAddressValue::CICalendarCalAddressValue() = default;

CICalendarCalAddressValue::CICalendarCalAddressValue(const std::string& value)
    : CICalendarPlainTextValue(value) {}

CICalendarCalAddressValue::~CICalendarCalAddressValue() = default;

std::unique_ptr<CICalendarValue> CICalendarCalAddressValue::clone() const {
    return std::make_unique<CICalendarCalAddressValue>(*this);
}

int CICalendarCalAddressValue::getType() const {
    return CAL_ADDRESS;
}

}  // namespace iCal
