// The RECUR value.
#pragma once

#include "ical/CICalendarRecurrence.h"
#include "ical/CICalendarValue.h"

namespace iCal {

class CICalendarRecurrenceValue : public CICalendarValue {
  public:
    CICalendarRecurrenceValue();
    explicit CICalendarRecurrenceValue(const CICalendarRecurrence& value);
    ~CICalendarRecurrenceValue() override;

    // Copies the whole rule, its instance cache included.
    std::unique_ptr<CICalendarValue> clone() const override;
    int getType() const override;
    // CICalendarRecurrence::parse.
    void parse(const std::string& text) override;
    // CICalendarRecurrence::generate; an invalid rule's text is written without
    // control characters.
    void generate(std::ostream& os) const override;

    CICalendarRecurrence recurrence;
};

}  // namespace iCal
