/*
 * The TEXT value. All storage and text handling come from CICalendarPlainTextValue; this type adds
 * a clone of its own type and the TEXT type code.
 */
#include "ical/CICalendarTextValue.h"

namespace iCal {

CICalendarTextValue::CICalendarTextValue() = default;

CICalendarTextValue::CICalendarTextValue(const std::string& value)
    : CICalendarPlainTextValue(value) {}

CICalendarTextValue::~CICalendarTextValue() = default;

std::unique_ptr<CICalendarValue> CICalendarTextValue::clone() const {
    return std::make_unique<CICalendarTextValue>(*this);
}

int CICalendarTextValue::getType() const {
    return TEXT;
}

}  // namespace iCal
