// One occurrence of an event or to-do: its component with the start and end of that instance.
#pragma once

#include <memory>

#include "runtime/CICalendarDateTime.h"

namespace iCal {

class CICalendarComponentRecur;

// Instances are shared (lists hold shared pointers) and refer to their owner
// without owning it: the owner must outlive them.
class CICalendarComponentExpanded {
  public:
    // The owner's own start and end; not recurring.
    explicit CICalendarComponentExpanded(CICalendarComponentRecur* owner);
    // The instance of the owner that starts at `instanceStart`.
    CICalendarComponentExpanded(CICalendarComponentRecur* owner,
                                const CICalendarDateTime& instanceStart);
    CICalendarComponentExpanded(const CICalendarComponentExpanded&) = default;
    CICalendarComponentExpanded& operator=(const CICalendarComponentExpanded&) = default;
    virtual ~CICalendarComponentExpanded();

    // The owner's own start and end, not recurring.
    void initInstance();
    // A recurring instance at `instanceStart` with the owner's length; for an owner
    // that overrides one instance, `instanceStart` is moved by the override's
    // distance from its RECURRENCE-ID to its start (the owner's own times when
    // `instanceStart` is that RECURRENCE-ID).
    void initInstance(const CICalendarDateTime& instanceStart);

    // start <= now < end, now from CICalendarClock.
    bool isNow() const;

    // "Less than" for instance lists: by start, an all-day instance first among
    // equal starts.
    static bool sortByStart(const std::shared_ptr<CICalendarComponentExpanded>& a,
                            const std::shared_ptr<CICalendarComponentExpanded>& b);
    // All-day instances (by start) before timed ones; timed ones by start, then the
    // later end first, then the owner's earlier DTSTAMP.
    static bool sortAllDayFirst(const std::shared_ptr<CICalendarComponentExpanded>& a,
                                const std::shared_ptr<CICalendarComponentExpanded>& b);

    CICalendarComponentRecur* getOwner() const { return owner_; }
    const CICalendarDateTime& getInstanceStart() const { return instanceStart_; }
    const CICalendarDateTime& getInstanceEnd() const { return instanceEnd_; }
    bool isRecurring() const { return recurring_; }
    // Whether the start is date only.
    bool isAllDay() const { return instanceStart_.dateOnly; }

  private:
    CICalendarComponentRecur* owner_;
    CICalendarDateTime instanceStart_;
    CICalendarDateTime instanceEnd_;
    bool recurring_;
};

}  // namespace iCal
