// The VEVENT component.
#pragma once

#include <memory>
#include <string>

#include "ical/CICalendarComponentRecur.h"

namespace iCal {

// An event: a recurring component with a STATUS that takes alarms as sub-components.
class CICalendarVEvent : public CICalendarComponentRecur {
  public:
    // Status codes.
    static constexpr int STATUS_NONE = 0;
    static constexpr int STATUS_CONFIRMED = 1;
    static constexpr int STATUS_TENTATIVE = 2;
    static constexpr int STATUS_CANCELLED = 3;

    explicit CICalendarVEvent(unsigned long calendarRef);
    CICalendarVEvent(const CICalendarVEvent& other);
    ~CICalendarVEvent() override;

    // A new, empty event of the calendar, owned by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    // The recurring component's fields, then the status from STATUS ("CONFIRMED",
    // "TENTATIVE", "CANCELLED" exactly; another text leaves it).
    void finalise() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    const std::string& getMimeComponentName() const override;
    // Takes a VALARM; refuses everything else.
    bool addSubComponent(std::unique_ptr<CICalendarComponent>& component) override;

    int getStatus() const { return status_; }
    // A new code replaces STATUS: its word for 1 to 3, no STATUS for any other
    // code. The code already held changes nothing.
    void setStatus(int status);

  private:
    int status_;
};

}  // namespace iCal
