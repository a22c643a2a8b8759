/*
 * Keeps a value's text exactly as read, together with whatever type code it was built with, so a
 * type the model does not interpret can still be read and written back.
 */
#include "ical/CICalendarDummyValue.h"

#include "ical/detail/ValueText.h"

namespace iCal {

CICalendarDummyValue::CICalendarDummyValue(int type) : typeCode(type) {}

CICalendarDummyValue::~CICalendarDummyValue() = default;

std::unique_ptr<CICalendarValue> CICalendarDummyValue::clone() const {
    return std::make_unique<CICalendarDummyValue>(*this);
}

int CICalendarDummyValue::getType() const {
    return typeCode;
}

void CICalendarDummyValue::parse(const std::string& value) {
    // No unescaping or checking is done here.
    text = value;
}

void CICalendarDummyValue::generate(std::ostream& os) const {
    detail::writeWithoutControls(os, text);
}

}  // namespace iCal
