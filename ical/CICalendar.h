// One iCalendar calendar: its properties, its five component stores, its change records, its
// reading, writing and queries, the registry of calendars and the time-zone calendar.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.h"
#include "ical/CICalendarComponentDB.h"
#include "ical/CICalendarComponentRecord.h"
#include "ical/CICalendarVFreeBusy.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class CICalendarComponent;
class CICalendarComponentExpanded;
class CICalendarComponentRecur;
class CICalendarProperty;
class CICalendarVTimezone;

namespace detail {
class CalendarReader;
}

// The next unfolded content line of `input`, without its line end (one CR before
// the LF dropped); `lookAhead` carries one line between calls and starts empty.
// Continuation lines (starting with a space, tab, LF, VT, FF or CR) lose their
// first byte and are appended; a blank line ends the folding and is dropped. False
// when the input has no further line.
bool readFoldedLine(std::istream& input, std::string& line, std::string& lookAhead);

// Components know their calendar only by its reference number and find it through
// the process-wide registry; every calendar is registered from the end of its
// construction to the start of its destruction. Reference numbers grow by one per
// calendar and are never given out twice in a process. The calendar owns every
// component in its stores. Not thread-safe: the registries and the time-zone
// calendar are process-wide and unguarded.
class CICalendar : public CICalendarComponentBase {
  public:
    // Store indexes; each equals the component type code of the kind it holds.
    static constexpr int VEVENT_STORE = 0;
    static constexpr int VTODO_STORE = 1;
    static constexpr int VJOURNAL_STORE = 2;
    static constexpr int VFREEBUSY_STORE = 3;
    static constexpr int VTIMEZONE_STORE = 4;

    // Scopes of removeRecurringInstance.
    static constexpr int REMOVE_SERIES = 0;
    static constexpr int REMOVE_THIS = 1;
    static constexpr int REMOVE_THIS_AND_LATER = 2;

    // The longest range the instance and free/busy queries expand: a later range
    // end is brought back to the range's start plus this many days.
    static constexpr int MAX_QUERY_DAYS = 3660;

    // The default maker domain of the product identifier.
    static const char* const DEFAULT_PRODUCT_DOMAIN;

    // A factory of one component class and the store that receives its components
    // (unused for nested components).
    struct ComponentRegistration {
        std::function<std::unique_ptr<CICalendarComponent>(const unsigned long&)> factory;
        int storeIndex;
    };
    using ComponentRegistry = std::map<std::string, ComponentRegistration>;

    // Takes the next reference number, registers itself and holds the default
    // properties.
    CICalendar();
    CICalendar(const CICalendar&) = delete;
    CICalendar& operator=(const CICalendar&) = delete;
    // Empties the stores in index order (every component told it is removed, then
    // deleted) and leaves the registry.
    ~CICalendar() override;

    // PRODID ("-//" + the product domain + "//Pellisync//EN"), VERSION "2.0" and
    // CALSCALE "GREGORIAN", each added as TEXT.
    void initDefaultProperties();
    // Back to a new calendar's state under the same reference number: no name,
    // description, change records or components, the default properties only.
    void clear();

    // The calendar's name and description from X-WR-CALNAME and X-WR-CALDESC,
    // when present; the properties stay.
    void finalise() override;
    // The whole calendar: first the VTIMEZONEs it lacks are copied in from the
    // time-zone calendar (includeTimezones), then "BEGIN:VCALENDAR", the
    // properties, the components store by store (time zones, events, to-dos,
    // journals, free/busy) in key order, "END:VCALENDAR", lines ending in CR LF.
    std::ostream& generate(std::ostream& os, bool withPrivate) override;
    // `component` as a calendar resource of its own: this calendar's properties,
    // the VTIMEZONEs it uses (this calendar's, else the time-zone calendar's), the
    // component and, for a recurring one, every other override stored for its UID,
    // each once. Nothing is added to the calendar.
    void generateComponent(std::ostream& os, const CICalendarComponent& component);

    // Reads a calendar stream (several VCALENDAR objects go into this calendar)
    // and merges the VTIMEZONEs read into the time-zone calendar. True when a
    // "BEGIN:VCALENDAR" line was met and no VERSION other than "2.0" or CALSCALE
    // other than "GREGORIAN" was read; a wrong one stops the reading at once (what
    // was read stays, nothing is merged). VERSION, CALSCALE and PRODID read are
    // never stored. Lines that are no property are skipped; components the store or
    // the parent refuses, and a component whose end line never comes, are deleted;
    // lines that read as a property named BEGIN or END (in any case) are dropped.
    // Never throws on content.
    bool parse(std::istream& input);
    // Reads one calendar resource: every component read gets `resourceName` and
    // `entityTag`, every top-level one other than a VTIMEZONE the resource's METHOD
    // as X-QUENTARA-PRIVATE-METHOD; no calendar property is stored. Returns the
    // first top-level component other than a VTIMEZONE that was stored (owned by the
    // calendar), or null. VTIMEZONEs read are merged into the time-zone calendar.
    CICalendarComponent* parseComponent(std::istream& input, const std::string& resourceName,
                                        const std::string& entityTag);
    // Whether the latest parse or parseComponent spent its ExpansionBudget: offsets of
    // date-times in named zones asked for after that came from the onsets already at
    // hand, so some may be wrong.
    bool isReadCut() const { return readCut_; }
    // VERSION must be the TEXT "2.0", CALSCALE the TEXT "GREGORIAN"; any other
    // property is valid.
    static bool validateProperty(const CICalendarProperty& property);
    // VERSION, CALSCALE and PRODID.
    static bool isFixedProperty(const std::string& name);

    // The registered calendar of the reference number, or null.
    static CICalendar* getCalendar(unsigned long calendarRef);
    // The process-wide store of time-zone definitions, built at start-up (the first
    // calendar, reference number 1) and registered with the runtime's named zones.
    // It keeps the first definition of each TZID it is given.
    static CICalendar& getTimezoneCalendar();
    // Fills the component registries when they are empty.
    static void initComponentRegistry();
    // "BEGIN:" lines of top-level components (VEVENT, VTODO, VJOURNAL, VFREEBUSY,
    // VTIMEZONE) and of nested ones (VALARM, STANDARD, DAYLIGHT).
    static const ComponentRegistry& getTopLevelRegistry();
    static const ComponentRegistry& getNestedRegistry();
    // The maker domain of the product identifier of calendars made afterwards;
    // empty restores DEFAULT_PRODUCT_DOMAIN.
    static void setProductDomain(const std::string& domain);

    unsigned long getCalendarRef() const { return calendarRef_; }
    bool isDirty() const { return dirty_; }
    const std::string& getName() const { return name_; }
    const std::string& getDescription() const { return description_; }
    // Each replaces X-WR-CALNAME (X-WR-CALDESC), absent for an empty text, and
    // makes the calendar dirty; the text already held changes nothing.
    void setName(const std::string& name);
    void setDescription(const std::string& description);
    // The METHOD text, or "".
    std::string getMethod();

    // The store of the index; any index other than 1 to 4 gives the event store.
    CICalendarComponentDB& getComponentDB(int storeIndex);

    // Files `component` in the store of its type code without a change record; a
    // component of another type, or one the store refuses, is deleted. True when
    // stored.
    bool addComponent(std::unique_ptr<CICalendarComponent> component);
    // The same for a store the caller chooses.
    bool addComponentToDB(CICalendarComponentDB& store,
                          std::unique_ptr<CICalendarComponent> component);
    // A component the user made: unless `keepIdentity`, a new UID and DTSTAMP
    // first; then stored in the event (to-do) store, the calendar dirty and the
    // addition recorded. True when stored (`component` then empty); when the store
    // refuses it, false, `component` given back untouched apart from a new
    // identity, nothing recorded and the dirty flag unchanged.
    bool addNewVEvent(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity);
    bool addNewVToDo(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity);
    // Removes a stored event (to-do), records the removal, makes the calendar dirty
    // and gives the component back (drop it to delete it); null, nothing recorded,
    // when the store does not hold it.
    std::unique_ptr<CICalendarComponent> removeVEvent(CICalendarComponent* component);
    std::unique_ptr<CICalendarComponent> removeVToDo(CICalendarComponent* component);
    // A component of this calendar was changed: the calendar becomes dirty and
    // records the change.
    void changedComponent(const CICalendarComponent& component);
    // Removes an event instance as a user would: REMOVE_SERIES removes and deletes
    // the master and its stored overrides, each recorded; REMOVE_THIS excludes the
    // instance's date from the master; REMOVE_THIS_AND_LATER cuts the master's
    // recurrence before it and removes the overrides of the instances it cut off, or
    // removes the series when the instance is the first; other scopes do nothing.
    // False when the change was refused: the master's rules could not be cut within the
    // budget without counting past it (CICalendarRecurrenceSet::truncateBefore), and the
    // series, its overrides and the change records stay as they were. The instance must
    // not be used afterwards unless the answer is false.
    bool removeRecurringInstance(const std::shared_ptr<CICalendarComponentExpanded>& instance,
                                 int scope);
    const CICalendarComponentRecord::Records& getChangeRecords() const { return changeRecords_; }

    // The component under the key in the first store (index order) that holds it.
    CICalendarComponent* getComponentByKey(const std::string& key);
    // Removes and deletes it; false when no store holds the key. Not recorded.
    bool removeComponentByKey(const std::string& key);
    // The stored component of the same key (its master's key with `master`) in the
    // store of its type, or null.
    CICalendarComponent* findStoredComponent(const CICalendarComponent& component, bool master);
    // CICalendarComponentDB::getRecurrenceIds and getOverrides of the store of
    // the index.
    void getRecurrenceIds(int storeIndex, const std::string& uid,
                          std::vector<CICalendarDateTime>& ids);
    void getOverrides(int storeIndex, const std::string& uid,
                      std::vector<CICalendarComponentRecur*>& list);

    // The VTIMEZONE stored under the TZID (byte for byte), or null.
    CICalendarVTimezone* getVTimezone(const std::string& tzid);
    // Seconds east of UTC / the descriptor of that zone at the date-time; 0 and ""
    // for a TZID this calendar does not define.
    int getTimezoneOffsetSeconds(const std::string& tzid, const CICalendarDateTime& dateTime);
    std::string getTimezoneDescriptor(const std::string& tzid, const CICalendarDateTime& dateTime);
    // Copies from the time-zone calendar the VTIMEZONE of every TZID the events,
    // to-dos, journals and free/busy components use and this calendar lacks; TZIDs
    // defined nowhere are skipped.
    void includeTimezones();
    // Adds copies of the source's VTIMEZONEs whose TZIDs this calendar lacks; a
    // TZID already held keeps its definition.
    void mergeTimezones(const CICalendar& source);
    // upgradeRules2007 of every zone, in TZID order.
    void upgradeTimezones();
    // Appends the TZIDs of the zones that still follow the daylight-saving dates
    // used before 2007; true when none does.
    bool timezonesUpToDate(std::vector<std::string>& tzids);
    // Appends every TZID in ascending order of the zones' sort offsets (TZID order
    // among equal offsets).
    void getTimezoneIdsByOffset(std::vector<std::string>& tzids);

    // The queries below that expand events share one ExpansionBudget per call (or
    // the operation's, when a scope is open). Each event gets a share of it, so that a
    // few events with very many instances cannot starve the others: the events are
    // expanded in map-key order, each within an equal part of what is left, and the
    // events that were cut share what the others left in up to two further rounds, each
    // going on from where its cut left it. An answer that is still cut holds every
    // instance of every event that was not cut, and of each cut event every instance
    // before its cut; it answers false.
    //
    // Appends every event instance within the range (its end brought within
    // MAX_QUERY_DAYS), then sorts the whole list: all-day first, or by start. When the
    // answer is cut and `cutMoment` is given, it receives the earliest start that an
    // instance missing from the answer can have (the range's start at the earliest):
    // before it the answer is whole.
    bool getEventInstances(const CICalendarPeriod& range,
                           std::vector<std::shared_ptr<CICalendarComponentExpanded>>& list,
                           bool allDayFirst, CICalendarDateTime* cutMoment = nullptr);
    // Appends an instance of each to-do that passes: with `onlyOpen` no cancelled
    // one and no completed one unless completed since yesterday (now less a day);
    // without `allDates` none due after `upTo`, nor one without due date when today
    // is after `upTo`. Now and today come from CICalendarClock.
    void getToDos(bool onlyOpen, bool allDates, const CICalendarDateTime& upTo,
                  std::vector<std::shared_ptr<CICalendarComponentExpanded>>& list);
    // Appends the busy time of the range: timed, opaque events not cancelled
    // (TENTATIVE ones as BUSY-TENTATIVE), and the entries of the VFREEBUSY
    // components that meet the range; then normalises the list. When the events'
    // answer was cut, the time from its cut moment to the range's end is appended as
    // BUSY-UNAVAILABLE, so that no time the answer does not cover reads as free.
    bool getFreeBusy(const CICalendarPeriod& range, CICalendarBusyList& list);
    // Adds to `component` one FREEBUSY property (no FBTYPE) per stretch of time
    // that timed, opaque events of the range keep busy. When the events' answer was
    // cut, a last FREEBUSY property with FBTYPE=BUSY-UNAVAILABLE holds the time from
    // its cut moment to the range's end (which no reader then takes for free time).
    bool fillFreeBusy(const CICalendarPeriod& range, CICalendarComponent& component);
    // Appends the entries of every VFREEBUSY, then normalises the list.
    void getVFreeBusyList(CICalendarBusyList& list);
    // Appends every VFREEBUSY whose busy period meets the range.
    void getVFreeBusyComponents(const CICalendarPeriod& range,
                                std::vector<CICalendarVFreeBusy*>& list);

  private:
    // `field` and the properties of `name` become `text` (none for an empty text), the
    // calendar dirty; the text already held changes nothing.
    void setTextProperty(std::string& field, const char* name, const std::string& text);

    // Runs `reader` over the input within one ExpansionBudget for the whole reading, opened
    // under the name `operation`, and notes whether the budget was spent.
    bool read(std::istream& input, detail::CalendarReader& reader, const char* operation);
    bool addNew(int storeIndex, std::unique_ptr<CICalendarComponent>& component, bool keepIdentity);
    std::unique_ptr<CICalendarComponent> removeFrom(int storeIndex, CICalendarComponent* component);
    void removeSeries(CICalendarComponentRecur& master);
    // Removes, recorded, the stored overrides of the master's instances from `start` on.
    void removeOverridesFrom(CICalendarComponentRecur& master, const CICalendarDateTime& start);
    void emptyStores();

    unsigned long calendarRef_;
    bool dirty_;
    bool readCut_;
    std::string name_;
    std::string description_;
    CICalendarComponentDB vEvents_;
    CICalendarComponentDB vToDos_;
    CICalendarComponentDB vJournals_;
    CICalendarComponentDB vFreeBusys_;
    CICalendarComponentDB vTimezones_;
    CICalendarComponentRecord::Records changeRecords_;
};

}  // namespace iCal
