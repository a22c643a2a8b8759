/*
 * Wraps one CICalendarDuration as the DURATION property value; parse and generate pass straight to
 * the duration, and clone copies the whole object.
 */
#include "ical/CICalendarDurationValue.h"

namespace iCal {

CICalendarDurationValue::CICalendarDurationValue() = default;

CICalendarDurationValue::CICalendarDurationValue(const CICalendarDuration& value)
    : duration(value) {}

CICalendarDurationValue::~CICalendarDurationValue() = default;

std::unique_ptr<CICalendarValue> CICalendarDurationValue::clone() const {
    return std::make_unique<CICalendarDurationValue>(*this);
}

int CICalendarDurationValue::getType() const {
    // Fixed code: the type never depends on the parsed text.
    return DURATION;
}

void CICalendarDurationValue::parse(const std::string& text) {
    duration.parse(text);
}

void CICalendarDurationValue::generate(std::ostream& os) const {
    duration.generate(os);
}

}  // namespace iCal
