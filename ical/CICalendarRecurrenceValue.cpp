/*
 * Wraps one CICalendarRecurrence as a RECUR property value. Parsing and writing pass straight to
 * the rule, and clone copies the whole value through the copy constructor, so a clone carries the
 * rule with all its state.
 */
#include "ical/CICalendarRecurrenceValue.h"

#include "ical/detail/ValueText.h"

namespace iCal {

CICalendarRecurrenceValue::CICalendarRecurrenceValue() = default;

CICalendarRecurrenceValue::CICalendarRecurrenceValue(const CICalendarRecurrence& value)
    : recurrence(value) {}

CICalendarRecurrenceValue::~CICalendarRecurrenceValue() = default;

std::unique_ptr<CICalendarValue> CICalendarRecurrenceValue::clone() const {
    return std::make_unique<CICalendarRecurrenceValue>(*this);
}

int CICalendarRecurrenceValue::getType() const {
    return RECUR;
}

void CICalendarRecurrenceValue::parse(const std::string& text) {
    recurrence.parse(text);
}

void CICalendarRecurrenceValue::generate(std::ostream& os) const {
    // A rule that fails isValid is not written in rule syntax; its getText description goes out
    // instead, with control characters left out.
    if (recurrence.isValid()) {
        recurrence.generate(os);
    } else {
        detail::writeWithoutControls(os, recurrence.getText());
    }
}

}  // namespace iCal
