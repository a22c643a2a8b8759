// The VTODO component.
#pragma once

#include <memory>
#include <string>

#include "ical/CICalendarComponentRecur.h"

namespace iCal {

class CICalendarComponentExpanded;

// A to-do: a recurring component whose end is its due date, with PRIORITY, STATUS,
// PERCENT-COMPLETE and COMPLETED; it takes alarms as sub-components, tells its
// state against today (CICalendarClock) and orders to-do lists.
class CICalendarVToDo : public CICalendarComponentRecur {
  public:
    // Status codes.
    static constexpr int STATUS_NONE = 0;
    static constexpr int STATUS_NEEDS_ACTION = 1;
    static constexpr int STATUS_IN_PROCESS = 2;
    static constexpr int STATUS_COMPLETED = 3;
    static constexpr int STATUS_CANCELLED = 4;

    // Due states.
    static constexpr int OVERDUE = 0;
    static constexpr int DUE_NOW = 1;
    static constexpr int DUE_LATER = 2;
    static constexpr int DONE = 3;
    static constexpr int CANCELLED = 4;

    explicit CICalendarVToDo(unsigned long calendarRef);
    CICalendarVToDo(const CICalendarVToDo& other);
    ~CICalendarVToDo() override;

    // A new, empty to-do of the calendar, owned by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    // The recurring component's fields; then the due date from DUE, else from
    // DTSTART and DURATION, else none (an end from DTEND is no due date); PRIORITY;
    // STATUS ("NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED" exactly;
    // another text leaves it); PERCENT-COMPLETE; COMPLETED.
    void finalise() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    const std::string& getMimeComponentName() const override;
    // Takes a VALARM; refuses everything else.
    bool addSubComponent(std::unique_ptr<CICalendarComponent>& component) override;

    // A new code replaces STATUS and removes COMPLETED; COMPLETED (3) stamps the
    // completion with the current UTC time. STATUS is written "NEEDS-ACTION" for
    // every code but 2, 3 and 4. The code already held changes nothing.
    void setStatus(int status);
    // COMPLETED becomes `completed` moved to UTC; the status stays.
    void setCompleted(const CICalendarDateTime& completed);

    // DONE, CANCELLED; DUE_NOW without a due date; else OVERDUE, DUE_NOW or
    // DUE_LATER as the due date lies before, on or after today.
    int getDueState() const;
    // "Completed: 05/10/2024", "Completed", "Cancelled", "Not Completed",
    // "Due: 3 days" (1 to 7 days ahead) or "Due: " and the date, "Due today",
    // "Overdue: 2 weeks" or "Overdue: 3 days" (counted in whole days from the due
    // date to today).
    std::string getStatusText() const;
    // "Less than" for a to-do list; both owners must be to-dos. By status
    // (none counts as NEEDS-ACTION), cancelled and completed ones latest first,
    // due ones before those without a due date, earlier due dates first, then by
    // priority and start.
    static bool lessForList(const std::shared_ptr<CICalendarComponentExpanded>& a,
                            const std::shared_ptr<CICalendarComponentExpanded>& b);

    int getPriority() const { return priority_; }
    int getStatus() const { return status_; }
    int getPercentComplete() const { return percentComplete_; }
    const CICalendarDateTime& getCompleted() const { return completed_; }
    bool hasCompleted() const { return hasCompleted_; }

  private:
    void clearFields();
    void copyFields(const CICalendarVToDo& other);

    int priority_;
    int status_;
    int percentComplete_;
    CICalendarDateTime completed_;
    bool hasCompleted_;
};

}  // namespace iCal
