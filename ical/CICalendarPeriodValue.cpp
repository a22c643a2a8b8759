/*
 * Wraps one CICalendarPeriod as the PERIOD property value, leaving parsing and writing to the
 * period itself; the reported type is always PERIOD.
 */
#include "ical/CICalendarPeriodValue.h"

namespace iCal {

CICalendarPeriodValue::CICalendarPeriodValue() = default;

CICalendarPeriodValue::CICalendarPeriodValue(const CICalendarPeriod& value) : period(value) {}

CICalendarPeriodValue::~CICalendarPeriodValue() = default;

std::unique_ptr<CICalendarValue> CICalendarPeriodValue::clone() const {
    return std::make_unique<CICalendarPeriodValue>(*this);
}

int CICalendarPeriodValue::getType() const {
    return PERIOD;
}

void CICalendarPeriodValue::parse(const std::string& text) {
    period.parse(text);
}

void CICalendarPeriodValue::generate(std::ostream& os) const {
    period.generate(os);
}

}  // namespace iCal
