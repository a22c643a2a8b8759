/*
 * The URI value. It inherits storage and text handling from CICalendarPlainTextValue, adding only
 * a clone of its own type and the URI type code.
 */
#include "ical/CICalendarURIValue.h"

namespace iCal {

CICalendarURIValue::CICalendarURIValue() = default;

CICalendarURIValue::CICalendarURIValue(const std::string& value)
    : CICalendarPlainTextValue(value) {}

CICalendarURIValue::~CICalendarURIValue() = default;

std::unique_ptr<CICalendarValue> CICalendarURIValue::clone() const {
    return std::make_unique<CICalendarURIValue>(*this);
}

int CICalendarURIValue::getType() const {
    return URI;
}

}  // namespace iCal
