/*
 * Wraps one CICalendarDateTime as a property value, passing parsing and writing to it and
 * reporting DATE or DATE-TIME from its date-only flag.
 */
#include "ical/CICalendarDateTimeValue.h"

namespace iCal {

CICalendarDateTimeValue::CICalendarDateTimeValue() = default;

CICalendarDateTimeValue::CICalendarDateTimeValue(const CICalendarDateTime& value)
    : dateTime(value) {}

CICalendarDateTimeValue::~CICalendarDateTimeValue() = default;

std::unique_ptr<CICalendarValue> CICalendarDateTimeValue::clone() const {
    return std::make_unique<CICalendarDateTimeValue>(*this);
}

int CICalendarDateTimeValue::getType() const {
    // The flag is read on every call, so changing `dateTime.dateOnly` after parsing changes the
    // reported type too.
    return dateTime.dateOnly ? DATE : DATE_TIME;
}

void CICalendarDateTimeValue::parse(const std::string& text) {
    dateTime.parse(text);
}

void CICalendarDateTimeValue::generate(std::ostream& os) const {
    dateTime.generate(os);
}

}  // namespace iCal
