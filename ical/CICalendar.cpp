// The calendar itself: its life, its registries, the time-zone calendar and its own properties.
#include "ical/CICalendar.h"

#include <map>
#include <string>

#include "ical/CICalendarProperty.h"
#include "ical/CICalendarVAlarm.h"
#include "ical/CICalendarVEvent.h"
#include "ical/CICalendarVJournal.h"
#include "ical/CICalendarVTimezone.h"
#include "ical/CICalendarVToDo.h"
#include "ical/CICalendarValue.h"
#include "runtime/CICalendarTimezoneStore.h"

namespace iCal {

// When setProductDomain is given an empty text, the domain goes back to this value.
const char* const CICalendar::DEFAULT_PRODUCT_DOMAIN = "halvern.co.jp";

namespace {

const char* const CALNAME_PROPERTY = "X-WR-CALNAME";
const char* const CALDESC_PROPERTY = "X-WR-CALDESC";

// Built on first use, so that a calendar made during start-up finds it; it does
// not own the calendars.
std::map<unsigned long, CICalendar*>& calendarRegistry() {
    // The constructor adds each calendar under its reference number, and the destructor removes
    // it, so getCalendar finds only calendars that are still alive.
    static std::map<unsigned long, CICalendar*> registry;
    return registry;
}

// Only the constructor reads this counter, and it post-increments it: the first calendar gets 1
// and the counter moves to 2.
unsigned long nextCalendarRef = 1;

std::string& productDomain() {
    // initDefaultProperties reads the domain each time it runs. A new domain therefore reaches
    // calendars made afterwards, and calendars that are cleared afterwards, but not the PRODID an
    // existing calendar already holds.
    static std::string domain = CICalendar::DEFAULT_PRODUCT_DOMAIN;
    return domain;
}

CICalendar::ComponentRegistry& topLevelRegistry() {
    static CICalendar::ComponentRegistry registry;
    return registry;
}

CICalendar::ComponentRegistry& nestedRegistry() {
    static CICalendar::ComponentRegistry registry;
    return registry;
}

// Answers the runtime's named zones from the time-zone calendar. A question asked
// while one is being answered (a definition whose own times name a zone) gets the
// answer of an unknown zone instead of recursing.
class TimezoneCalendarStore : public CICalendarTimezoneStore {
  public:
    int32_t getTimezoneOffsetSeconds(const std::string& tzid,
                                     const CICalendarDateTime& dateTime) const override {
        // This guard is re-entered when reading a time-zone definition asks for another named
        // zone. The inner question then answers 0 instead of recursing without end.
        if (busy_) {
            return 0;
        }
        // Busy sets the flag for this scope and clears it on every way out, including an
        // exception, so later questions are answered normally.
        Busy guard(busy_);
        return CICalendar::getTimezoneCalendar().getTimezoneOffsetSeconds(tzid, dateTime);
    }

    std::string getTimezoneDescriptor(const std::string& tzid,
                                      const CICalendarDateTime& dateTime) const override {
        if (busy_) {
            return std::string();
        }
        Busy guard(busy_);
        return CICalendar::getTimezoneCalendar().getTimezoneDescriptor(tzid, dateTime);
    }

  private:
    struct Busy {
        explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
        ~Busy() { flag_ = false; }
        bool& flag_;
    };
    // The flag is mutable because the store's overrides are const but still have to mark
    // themselves busy.
    mutable bool busy_ = false;
};

// Registers the store for as long as it lives; unregistered before the time-zone
// calendar goes at exit.
struct StoreRegistration {
    StoreRegistration() { setTimezoneStore(&store); }
    ~StoreRegistration() { setTimezoneStore(nullptr); }
    TimezoneCalendarStore store;
};

// The time-zone calendar is built at start-up, so that it is the first calendar.
const CICalendar& startupTimezoneCalendar = CICalendar::getTimezoneCalendar();

}  // namespace

// The calendar is registered before the default properties are added, so code run from
// initDefaultProperties can already find it through getCalendar.
CICalendar::CICalendar() : calendarRef_(nextCalendarRef++), dirty_(false), readCut_(false) {
    calendarRegistry().emplace(calendarRef_, this);
    initDefaultProperties();
}

CICalendar::~CICalendar() {
    // The stores are emptied while the calendar is still registered, so components being removed
    // can still reach their calendar through its reference number.
    emptyStores();
    calendarRegistry().erase(calendarRef_);
}

void CICalendar::emptyStores() {
    vEvents_.removeAllComponents();
    vToDos_.removeAllComponents();
    vJournals_.removeAllComponents();
    vFreeBusys_.removeAllComponents();
    vTimezones_.removeAllComponents();
}

void CICalendar::initDefaultProperties() {
    addProperty(CICalendarProperty("PRODID", "-//" + productDomain() + "//Pellisync//EN",
                                   CICalendarValue::TEXT));
    addProperty(CICalendarProperty("VERSION", "2.0", CICalendarValue::TEXT));
    addProperty(CICalendarProperty("CALSCALE", "GREGORIAN", CICalendarValue::TEXT));
}

void CICalendar::setProductDomain(const std::string& domain) {
    productDomain() = domain.empty() ? DEFAULT_PRODUCT_DOMAIN : domain;
}

// The calendar keeps its reference number. The default properties are rebuilt after all properties
// are cleared, so PRODID, VERSION and CALSCALE are always present afterwards.
void CICalendar::clear() {
    name_.clear();
    description_.clear();
    dirty_ = false;
    changeRecords_.clear();
    getProperties().clear();
    initDefaultProperties();
    emptyStores();
}

void CICalendar::finalise() {
    loadText(CALNAME_PROPERTY, name_);
    loadText(CALDESC_PROPERTY, description_);
}

CICalendar* CICalendar::getCalendar(unsigned long calendarRef) {
    const auto found = calendarRegistry().find(calendarRef);
    return found == calendarRegistry().end() ? nullptr : found->second;
}

CICalendar& CICalendar::getTimezoneCalendar() {
    // The registration is constructed after the calendar, so at exit it is destroyed first. The
    // runtime then stops being pointed at the store before the time-zone calendar goes.
    static CICalendar calendar;
    static StoreRegistration registration;
    return calendar;
}

void CICalendar::initComponentRegistry() {
    ComponentRegistry& top = topLevelRegistry();
    // Each registry is filled only while it is empty, so repeated calls change nothing. The two
    // registries are checked separately.
    if (top.empty()) {
        top["BEGIN:VEVENT"] = {&CICalendarVEvent::create, VEVENT_STORE};
        top["BEGIN:VTODO"] = {&CICalendarVToDo::create, VTODO_STORE};
        top["BEGIN:VJOURNAL"] = {&CICalendarVJournal::create, VJOURNAL_STORE};
        top["BEGIN:VFREEBUSY"] = {&CICalendarVFreeBusy::create, VFREEBUSY_STORE};
        top["BEGIN:VTIMEZONE"] = {&CICalendarVTimezone::create, VTIMEZONE_STORE};
    }
    ComponentRegistry& nested = nestedRegistry();
    if (nested.empty()) {
        nested["BEGIN:VALARM"] = {&CICalendarVAlarm::create, 5};
        nested["BEGIN:STANDARD"] = {&CICalendarVTimezoneStandard::create, VTIMEZONE_STORE};
        nested["BEGIN:DAYLIGHT"] = {&CICalendarVTimezoneDaylight::create, VTIMEZONE_STORE};
    }
}

const CICalendar::ComponentRegistry& CICalendar::getTopLevelRegistry() {
    return topLevelRegistry();
}

const CICalendar::ComponentRegistry& CICalendar::getNestedRegistry() {
    return nestedRegistry();
}

void CICalendar::setName(const std::string& name) {
    setTextProperty(name_, CALNAME_PROPERTY, name);
}

void CICalendar::setDescription(const std::string& description) {
    setTextProperty(description_, CALDESC_PROPERTY, description);
}

void CICalendar::setTextProperty(std::string& field, const char* name, const std::string& text) {
    // Setting the same text again returns before anything changes, so the dirty flag stays as it
    // was. For example, calling setName("Work") a second time is a no-op, while a later
    // setName("") removes X-WR-CALNAME and marks the calendar dirty.
    if (text == field) {
        return;
    }
    field = text;
    removeProperties(name);
    // An empty text leaves the calendar with no property of this name at all, rather than one with
    // an empty value.
    if (!text.empty()) {
        addProperty(CICalendarProperty(name, text, CICalendarValue::TEXT));
    }
    dirty_ = true;
}

std::string CICalendar::getMethod() {
    std::string method;
    // The text is loaded only when the calendar has a METHOD property; otherwise the result is the
    // empty string.
    if (hasProperty("METHOD")) {
        loadText("METHOD", method);
    }
    return method;
}

}  // namespace iCal
