// The VTIMEZONE component and its STANDARD and DAYLIGHT observances.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "ical/ExpansionBudget.h"
#include "runtime/CICalendarDateTime.h"

namespace iCal {

class CICalendarVTimezoneElement;

// A named time zone defined by its STANDARD and DAYLIGHT elements (its
// sub-components, kept in order of their starts after finalise). Answers the offset
// from UTC and the descriptor of a local date-time, an order key for lists of zones,
// and brings zones that still follow the daylight-saving dates used before 2007 up to
// date. Questions fill the elements' onset caches.
class CICalendarVTimezone : public CICalendarComponent {
  public:
    explicit CICalendarVTimezone(unsigned long calendarRef);
    // Copies the properties and fields; each element is cloned into the copy.
    CICalendarVTimezone(const CICalendarVTimezone& other);
    ~CICalendarVTimezone() override;

    // A new VTIMEZONE of the calendar without properties, elements or TZID, owned
    // by the caller.
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);

    // TZID from its property, the elements sorted by their starts, then the
    // component's own fields.
    void finalise() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
    // Empty: a zone is no MIME component.
    const std::string& getMimeComponentName() const override;
    // Takes STANDARD and DAYLIGHT elements whose rules together give at most
    // CICalendarVTimezoneElement::MAX_ONSETS_PER_YEAR onsets in any year
    // (CICalendarRecurrence::maxInstancesPerYear); refuses elements with more
    // (a daily or shorter rule, long BYxxx lists), whose onsets would make offsets
    // costly, and every other component.
    bool addSubComponent(std::unique_ptr<CICalendarComponent>& component) override;
    // The TZID.
    const std::string& getMapKey() const override;
    std::string getMasterKey() const override;

    // The element in force at the local date-time (its TZID is not looked at),
    // or null: per kind the last element in list order that starts before it, of
    // those the one with the later latest onset, STANDARD on equal onsets.
    const CICalendarVTimezoneElement* findElement(const CICalendarDateTime& dateTime) const;
    // Seconds east of UTC at the date-time; 0 when no element is in force.
    int getOffsetSeconds(const CICalendarDateTime& dateTime) const;
    // "(" TZNAME ")", or the offset as "+hhmm"/"-hhmm" for an element without
    // TZNAME; empty when no element is in force.
    std::string getDescriptor(const CICalendarDateTime& dateTime) const;
    // Half the sum of the first two elements' offsets (one element counts twice,
    // none gives 0), computed once.
    int getSortOffset();
    // Keeps this definition: the one held first stays.
    void merge(const CICalendarVTimezone& other);

    // False when the zone, with a standard offset between UTC-8 and UTC-4, keeps
    // its offset on the second Sunday of March 2007 but moves it on the first
    // Sunday of April, or keeps it on the first Sunday of November 2007 but moves
    // it on the last Sunday of October.
    bool validFor2007() const;
    // rewriteRules2007 when validFor2007 is false.
    void upgradeRules2007();
    // Ends the last DAYLIGHT element's rules in April 2006 and the last STANDARD
    // element's in October 2006, and appends copies that start in 2007 with the
    // current rules (second Sunday of March, first Sunday of November). The copies
    // are read at once and the old elements' onsets dropped, so answers follow the
    // new rules immediately.
    void rewriteRules2007();

    const std::string& getTZID() const { return tzid_; }

  protected:
    // The elements in list order.
    std::vector<CICalendarVTimezoneElement*> elements() const;

  private:
    std::string tzid_;
    int sortOffset_;
};

// One observance of a zone: from its start (DTSTART, local time) and at each onset
// of its rules and dates, the offset TZOFFSETTO and the name TZNAME apply. Onsets are
// expanded only around the date-times asked for: the element keeps those of a window
// of ONSET_WINDOW_YEARS whole years around the latest year asked for, and the latest
// onset before the window, which it finds by searching back in spans that double.
class CICalendarVTimezoneElement : public CICalendarVTimezone {
  public:
    // Onsets are expanded up to the end of this year at most; later date-times
    // take the last onset before it.
    static constexpr int MAX_ONSET_YEAR = 2500;
    // The most onsets an element's rules and dates may give in one year.
    static constexpr int64_t MAX_ONSETS_PER_YEAR = 12;
    // The window of kept onsets: the year before the one asked for, that year and
    // the next.
    static constexpr int ONSET_WINDOW_YEARS = 3;

    explicit CICalendarVTimezoneElement(unsigned long calendarRef);
    // Copies the fields; the onset cache starts empty.
    CICalendarVTimezoneElement(const CICalendarVTimezoneElement& other);
    ~CICalendarVTimezoneElement() override;

    // DTSTART (as local time: a TZID on it is dropped), TZOFFSETTO, TZNAME, and a
    // recurrence set rebuilt from RRULE and RDATE; then the component's own fields.
    // The next question rebuilds the onset cache.
    void finalise() override;

    // The latest onset strictly before the local date-time; the start when the
    // element does not recur, starts after it, or has no earlier onset. Expanding
    // spends from the operation's ExpansionBudget (a fresh one when none is open);
    // once it is spent, the answer comes from the onsets at hand.
    CICalendarDateTime lastOnsetBefore(const CICalendarDateTime& dateTime) const;
    // Drops the onsets and every rule's instance cache.
    void clearOnsets();
    // The sum of the rules' CICalendarRecurrence::maxInstancesPerYear, plus the most
    // RDATE dates and period starts in any one year.
    int64_t maxOnsetsPerYear() const;

    bool isDaylight() const { return getType() == DAYLIGHT; }
    const CICalendarDateTime& getOnsetStart() const { return onsetStart_; }
    int getOffsetTo() const { return offsetTo_; }
    const std::string& getTZName() const { return tzName_; }
    CICalendarRecurrenceSet& getRecurrences() { return recurrences_; }
    const CICalendarRecurrenceSet& getRecurrences() const { return recurrences_; }

  private:
    // Keeps the onsets of the window around `t`; false when the budget cut them.
    bool fillWindow(const CICalendarDateTime& t, ExpansionBudget& budget) const;
    // The latest onset before `limit` (after the start); false in `whole` when the
    // budget cut the search.
    CICalendarDateTime latestBefore(const CICalendarDateTime& limit, ExpansionBudget& budget,
                                    bool& whole) const;

    CICalendarDateTime onsetStart_;
    int offsetTo_;
    std::string tzName_;
    mutable CICalendarRecurrenceSet recurrences_;
    // The dates and the starts of the periods of RDATE, as local times, sorted.
    std::vector<CICalendarDateTime> sortedDates_;
    // The window: mutable, filled by the const questions. Onsets in
    // [windowFrom_, windowTo_), sorted, and the latest one before windowFrom_.
    mutable bool windowValid_;
    mutable CICalendarDateTime windowFrom_;
    mutable CICalendarDateTime windowTo_;
    mutable std::vector<CICalendarDateTime> onsets_;
    mutable CICalendarDateTime onsetBeforeWindow_;
};

class CICalendarVTimezoneStandard : public CICalendarVTimezoneElement {
  public:
    explicit CICalendarVTimezoneStandard(unsigned long calendarRef);
    CICalendarVTimezoneStandard(const CICalendarVTimezoneStandard& other);
    ~CICalendarVTimezoneStandard() override;
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
};

class CICalendarVTimezoneDaylight : public CICalendarVTimezoneElement {
  public:
    explicit CICalendarVTimezoneDaylight(unsigned long calendarRef);
    CICalendarVTimezoneDaylight(const CICalendarVTimezoneDaylight& other);
    ~CICalendarVTimezoneDaylight() override;
    static std::unique_ptr<CICalendarComponent> create(const unsigned long& calendarRef);
    std::unique_ptr<CICalendarComponent> clone() const override;
    int getType() const override;
    const std::string& getBeginDelimiter() const override;
    const std::string& getEndDelimiter() const override;
};

}  // namespace iCal
