// The base of the components that take place in time and may repeat: events, to-dos and journals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class CICalendarComponentExpanded;
class CICalendarRecurrenceSet;

// Keeps a component's timing in fields read from its properties by finalise (start,
// end, DTSTAMP, RECURRENCE-ID with its RANGE), its recurrence set, and the link from
// an override (a component with RECURRENCE-ID) to the master of the same UID, whose
// properties the override falls back on. Every setter rewrites the properties it
// concerns. Expands into instances within a period, applying the overrides that the
// component's calendar stores.
class CICalendarComponentRecur : public CICalendarComponent {
  public:
    using Instances = std::vector<std::shared_ptr<CICalendarComponentExpanded>>;

    // The master is the component itself; no timing, no recurrence set.
    explicit CICalendarComponentRecur(unsigned long calendarRef);
    // Keeps the source's master when that is another component (the copy is then an
    // override of the same master), else the copy is its own master. The
    // recurrence set is copied.
    CICalendarComponentRecur(const CICalendarComponentRecur& other);
    ~CICalendarComponentRecur() override;

    // Re-reads the fields from the properties (the master's where this component
    // lacks one): identity, DTSTAMP, DTSTART, the end from DTEND, DURATION or the
    // start, the end correction, SUMMARY, RECURRENCE-ID with its RANGE and the map
    // key; the recurrence set is rebuilt from the component's own RRULE, RDATE,
    // EXRULE and EXDATE (the master's stand in for the kinds it lacks) when it has
    // any, and left as it is otherwise.
    void finalise() override;

    // The base loader; when the component has no property of the name and has a
    // master other than itself, the master's loader.
    bool loadInteger(const char* name, int& output, int type) override;
    bool loadText(const char* name, std::string& output) override;
    bool loadDateTime(const char* name, CICalendarDateTime& output) override;
    bool loadDuration(const char* name, CICalendarDuration& output) override;
    bool loadPeriod(const char* name, CICalendarPeriod& output) override;
    bool loadRecurrenceRules(const char* name, CICalendarRecurrenceSet& set, bool include) override;
    bool loadRecurrenceDates(const char* name, CICalendarRecurrenceSet& set, bool include) override;

    // "u:" + UID for a master, "r:" + UID + the RECURRENCE-ID's text for an
    // override; "u:" + UID as the master's key.
    const std::string& getMapKey() const override;
    std::string getMasterKey() const override;
    void initUID(const std::string& text) override;
    void initDTSTAMP() override;
    // False for an override.
    bool isMaster() const override;

    // Links an override to `master` (not owned; it must outlive the link or be
    // replaced) and, when that is another component, finalises again and takes the
    // start from the RECURRENCE-ID and the length from the master where the
    // override lacks its own DTSTART, DTEND or DURATION. The component itself
    // undoes a link.
    void setMaster(CICalendarComponentRecur* master);
    CICalendarComponentRecur* getMaster() const { return master_; }

    // Timing setters; each removes DTSTART, DTEND, DURATION and DUE first.
    // DTSTART and DTEND as given; `end` is corrected when before the start.
    void setStartEnd(const CICalendarDateTime& start, const CICalendarDateTime& end);
    // DTSTART and DURATION, except that a date-only start with a duration of no
    // weeks and at most one day writes no DURATION.
    void setStartDuration(const CICalendarDateTime& start, const CICalendarDuration& duration);
    // DUE alone; start and end both become the due date-time.
    void setDue(const CICalendarDateTime& due);
    // No timing properties; start and end become today's date.
    void clearTiming();

    // SUMMARY, absent for an empty text.
    void setSummary(const std::string& summary);
    bool isTransparent();
    void setTransparent(bool transparent);
    std::string getLocation();
    std::string getDescription();
    // DESCRIPTION and LOCATION, each absent for an empty text.
    void setDescriptionAndLocation(const std::string& description, const std::string& location);

    // The set's content becomes a copy of `set`; RRULE, EXRULE, RDATE and EXDATE
    // are rewritten from its rules and dates (one property each; its periods are
    // not written).
    void setRecurrenceSet(const CICalendarRecurrenceSet& set);
    // With a recurrence set: excludes the instance starting at `instance`, adding
    // an EXDATE. Without one: nothing.
    void excludeInstance(const CICalendarDateTime& instance);
    // With a recurrence set: cuts it before `instance` (expanded from the start)
    // and rewrites RRULE and RDATE from what remains. Without one: nothing. False, with
    // nothing changed, when a rule cannot be cut within the budget
    // (CICalendarRecurrenceSet::truncateBefore).
    bool excludeFutureInstances(const CICalendarDateTime& instance);
    // A recurrence set that holds anything.
    bool isRecurring() const;
    void clearRecurrenceCaches();
    CICalendarRecurrenceSet* getRecurrenceSet() const { return recurrenceSet_.get(); }

    // A recurring component: some instance starts in the half-open period. Any
    // other: end after the period's start and start before its end.
    bool isInPeriod(const CICalendarPeriod& period);
    // Appends the instances within the period: for a recurring master, one per
    // date of its set less the dates its stored overrides replace, owned by the
    // THISANDPRIOR or THISANDFUTURE override that covers the date when there is one;
    // for any other component (an override included) its own instance when it is
    // in the period. The overrides come from the store of the component's type in
    // its registered calendar; without one, a master yields all its dates. The
    // expansion, and an instance that no rule gives, spend from the operation's
    // ExpansionBudget (a fresh one when none is open). False when the budget or a
    // rule's limit cut the answer: the list then holds the instances found before it.
    bool expandPeriod(const CICalendarPeriod& period, Instances& list);

    // Earlier start first; for equal starts a date-only start first.
    static bool lessByStart(const CICalendarComponentRecur* a, const CICalendarComponentRecur* b);
    // Date-only starts first (by start); timed ones by start, then the later end
    // first, then the earlier DTSTAMP.
    static bool lessForDisplay(const CICalendarComponentRecur* a,
                               const CICalendarComponentRecur* b);

    const std::string& getSummary() const { return summary_; }
    const CICalendarDateTime& getStamp() const { return stamp_; }
    bool hasStamp() const { return hasStamp_; }
    const CICalendarDateTime& getStart() const { return start_; }
    bool hasStart() const { return hasStart_; }
    // For a to-do, the due date.
    const CICalendarDateTime& getEnd() const { return end_; }
    bool hasEnd() const { return hasEnd_; }
    bool isEndFromDuration() const { return endFromDuration_; }
    bool hasRecurrenceId() const { return hasRecurrenceId_; }
    const CICalendarDateTime& getRecurrenceId() const { return recurrenceId_; }
    bool isRangeThisAndFuture() const { return rangeThisAndFuture_; }
    bool isRangeThisAndPrior() const { return rangeThisAndPrior_; }

  protected:
    // When the start is known and the end lies before it: the end becomes the next
    // day, at midnight for a timed start (a date-only start counts as an end from
    // a duration).
    void fixEndBeforeStart();
    // For the to-do's due date.
    void setEnd(const CICalendarDateTime& end, bool hasEnd) {
        end_ = end;
        hasEnd_ = hasEnd;
    }

  private:
    // isInPeriod; `whole` becomes false when the expansion was cut.
    bool occursIn(const CICalendarPeriod& period, bool& whole);
    void updateMapKey();
    void removeTimingProperties();
    // Whether the loaders ask the master for the name: the component has no
    // property of the name and a master other than itself.
    bool fallsBack(const char* name) const;

    CICalendarComponentRecur* master_;
    std::string mapKey_;
    std::string summary_;
    CICalendarDateTime stamp_;
    bool hasStamp_;
    CICalendarDateTime start_;
    bool hasStart_;
    CICalendarDateTime end_;
    bool hasEnd_;
    bool endFromDuration_;
    bool hasRecurrenceId_;
    bool rangeThisAndFuture_;
    bool rangeThisAndPrior_;
    CICalendarDateTime recurrenceId_;
    std::unique_ptr<CICalendarRecurrenceSet> recurrenceSet_;
};

}  // namespace iCal
