// The VFREEBUSY component, busy entries and the resolution of overlapping busy time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

// One stretch of busy time of one kind.
struct CICalendarBusyEntry {
    static constexpr int BUSY_TENTATIVE = 1;
    static constexpr int BUSY_UNAVAILABLE = 2;
    static constexpr int BUSY = 3;

    int busyType;
    CICalendarPeriod period;
};

using CICalendarBusyList = std::vector<CICalendarBusyEntry>;

// Sorts the list by period start, then end, and resolves overlaps so that every
// stretch of time keeps one entry: the higher busy type (BUSY over BUSY-UNAVAILABLE
// over BUSY-TENTATIVE) keeps the time it shares with a lower one, overlapping
// entries of one type are united; entries that only touch stay apart; entries that end
// before they start cover no time and are dropped. The list stays in that order after
// every cut and insertion, so no overlap survives.
void normalizeBusyList(CICalendarBusyList& list);

class CICalendar;

// A VFREEBUSY: its start and end (DTSTART, DTEND or DURATION) in fields, and its
// FREEBUSY properties turned once, on first request, into a sorted busy list with
// the period the list covers. The list, once built, stays for the component's life.
class CICalendarVFreeBusy : public CICalendarComponent {
  public:
    explicit CICalendarVFreeBusy(unsigned long calendarRef);
    // Copies the component and the timing; the copy has no busy list yet.
    CICalendarVFreeBusy(const CICalendarVFreeBusy& other);
    ~CICalendarVFreeBusy() override;

    // A new, empty VFREEBUSY of the calendar, owned by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    // The component's fields; then DTSTART, DTEND or else the start plus DURATION
    // or else the start, and the end correction.
    void finalise() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    const std::string& getMimeComponentName() const override;

    // Copies the timing of `other` and drops the busy list.
    void copyTiming(const CICalendarVFreeBusy& other);
    // DTSTART and DURATION; no DURATION for a date-only start with a duration of
    // no weeks and at most one day.
    void setStartDuration(const CICalendarDateTime& start, const CICalendarDuration& duration);
    // DTSTART and DTEND (the end as given; the field is corrected when not after the
    // start); no DTEND for a date-only start and the following day.
    void setStartEnd(const CICalendarDateTime& start, const CICalendarDateTime& end);
    // No timing properties; start and end become today's date (CICalendarClock).
    void clearTiming();

    // Appends a copy of every busy entry.
    void getBusyList(CICalendarBusyList& list);
    // Appends a copy of every entry (uncut) when the busy period meets `range`.
    void getBusyListInRange(const CICalendarPeriod& range, CICalendarBusyList& list);
    // Appends this component when its busy period meets `range`.
    void addIfOverlapping(const CICalendarPeriod& range, std::vector<CICalendarVFreeBusy*>& list);
    // Builds the busy list from the FREEBUSY properties (FBTYPE BUSY, BUSY-UNAVAILABLE
    // or BUSY-TENTATIVE in any case, none meaning BUSY; other types and values that
    // are no period lists are skipped), sorted, with its busy period.
    void buildBusyList();
    void clearBusyList();

    const CICalendarDateTime& getStart() const { return start_; }
    bool hasStart() const { return hasStart_; }
    const CICalendarDateTime& getEnd() const { return end_; }
    bool hasEnd() const { return hasEnd_; }
    bool isEndFromDuration() const { return endFromDuration_; }
    const CICalendarPeriod& getBusyPeriod() const { return busyPeriod_; }
    // The busy list, or null when it is not built or holds nothing. For tests only.
    const CICalendarBusyList* getBusyEntries() const { return busyList_.get(); }

  private:
    void fixEndBeforeStart();
    void removeTimingProperties();
    bool meets(const CICalendarPeriod& range);

    CICalendarDateTime start_;
    bool hasStart_;
    CICalendarDateTime end_;
    bool hasEnd_;
    bool endFromDuration_;
    bool busyComputed_;
    CICalendarPeriod busyPeriod_;
    std::unique_ptr<CICalendarBusyList> busyList_;
};

}  // namespace iCal
