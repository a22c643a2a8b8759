// One iCalendar calendar: its properties, its five component stores, its change records and the
// registry of calendars.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.h"
#include "ical/CICalendarComponentDB.h"
#include "ical/CICalendarComponentRecord.h"

namespace iCal {

class CICalendarComponent;
class CICalendarComponentRecur;

// Components know their calendar only by its reference number and find it through
// the process-wide registry; every calendar is registered from the end of its
// construction to the start of its destruction. Reference numbers grow by one per
// calendar and are never given out twice in a process. Not thread-safe.
class CICalendar : public CICalendarComponentBase {
  public:
    // Store indexes; each equals the component type code of the kind it holds.
    static constexpr int VEVENT_STORE = 0;
    static constexpr int VTODO_STORE = 1;
    static constexpr int VJOURNAL_STORE = 2;
    static constexpr int VFREEBUSY_STORE = 3;
    static constexpr int VTIMEZONE_STORE = 4;

    // Takes the next reference number and registers itself.
    CICalendar();
    CICalendar(const CICalendar&) = delete;
    CICalendar& operator=(const CICalendar&) = delete;
    // Empties the stores in index order (every component told it is removed, then
    // deleted) and leaves the registry.
    ~CICalendar() override;

    // The calendar's name and description from X-WR-CALNAME and X-WR-CALDESC,
    // when present; the properties stay.
    void finalise() override;
    // "BEGIN:VCALENDAR", the properties, the components store by store (time
    // zones, events, to-dos, journals, free/busy) in key order, "END:VCALENDAR".
    std::ostream& generate(std::ostream& os, bool withPrivate) override;

    // The registered calendar of the reference number, or null.
    static CICalendar* getCalendar(unsigned long calendarRef);

    unsigned long getCalendarRef() const { return calendarRef_; }
    bool isDirty() const { return dirty_; }
    const std::string& getName() const { return name_; }
    const std::string& getDescription() const { return description_; }

    // The store of the index; any index other than 1 to 4 gives the event store.
    CICalendarComponentDB& getComponentDB(int storeIndex);

    // CICalendarComponentDB::getRecurrenceIds and getOverrides of the store of
    // the index.
    void getRecurrenceIds(int storeIndex, const std::string& uid,
                          std::vector<CICalendarDateTime>& ids);
    void getOverrides(int storeIndex, const std::string& uid,
                      std::vector<CICalendarComponentRecur*>& list);

    // A component of this calendar was changed: the calendar becomes dirty and
    // records the change.
    void changedComponent(const CICalendarComponent& component);
    const CICalendarComponentRecord::Records& getChangeRecords() const { return changeRecords_; }

  private:
    unsigned long calendarRef_;
    bool dirty_;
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
