// The VJOURNAL component.
#pragma once

#include <memory>
#include <string>

#include "ical/CICalendarComponentRecur.h"

namespace iCal {

// A journal entry: a recurring component with nothing of its own; it takes no
// sub-components.
class CICalendarVJournal : public CICalendarComponentRecur {
  public:
    explicit CICalendarVJournal(unsigned long calendarRef);
    CICalendarVJournal(const CICalendarVJournal& other);
    ~CICalendarVJournal() override;

    // A new, empty journal of the calendar, owned by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    const std::string& getMimeComponentName() const override;
};

}  // namespace iCal
