#include "ical/CICalendar.h"

#include <algorithm>
#include <set>
#include <utility>

#include "ical/CICalendarClock.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/CICalendarPlainTextValue.h"
#include "ical/CICalendarProperty.h"
#include "ical/CICalendarVAlarm.h"
#include "ical/CICalendarVEvent.h"
#include "ical/CICalendarVJournal.h"
#include "ical/CICalendarVTimezone.h"
#include "ical/CICalendarVToDo.h"
#include "ical/CICalendarValue.h"
#include "ical/ExpansionBudget.h"
#include "runtime/CICalendarTimezoneStore.h"

namespace iCal {

const char* const CICalendar::DEFAULT_PRODUCT_DOMAIN = "halvern.co.jp";

namespace {

const char* const CALNAME_PROPERTY = "X-WR-CALNAME";
const char* const CALDESC_PROPERTY = "X-WR-CALDESC";
const char* const PRIVATE_METHOD = "X-QUENTARA-PRIVATE-METHOD";
const std::string BEGIN_CALENDAR = "BEGIN:VCALENDAR";
const std::string END_CALENDAR = "END:VCALENDAR";

// Built on first use, so that a calendar made during start-up finds it; it does
// not own the calendars.
std::map<unsigned long, CICalendar*>& calendarRegistry() {
    static std::map<unsigned long, CICalendar*> registry;
    return registry;
}

unsigned long nextCalendarRef = 1;

std::string& productDomain() {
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
        if (busy_) {
            return 0;
        }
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

using Instances = std::vector<std::shared_ptr<CICalendarComponentExpanded>>;

// The range with its end brought within the query limit.
CICalendarPeriod boundedRange(const CICalendarPeriod& range) {
    CICalendarDateTime limit = range.start;
    limit.offsetBy(CICalendarDateTime::OFFSET_DAYS, CICalendar::MAX_QUERY_DAYS);
    if (range.end.compare(limit) <= 0) {
        return range;
    }
    return CICalendarPeriod(range.start, limit);
}

bool isTransparent(CICalendarComponentRecur& component) {
    std::string transparency;
    return component.loadText("TRANSP", transparency) && transparency == "TRANSPARENT";
}

}  // namespace

bool readFoldedLine(std::istream& input, std::string& line, std::string& lookAhead) {
    const auto readLine = [&input](std::string& out) {
        if (!std::getline(input, out)) {
            out.clear();
            return false;
        }
        if (!out.empty() && out.back() == '\r') {
            out.pop_back();
        }
        return true;
    };
    if (!lookAhead.empty()) {
        line.swap(lookAhead);
        lookAhead.clear();
    } else if (!readLine(line)) {
        return false;
    }
    while (readLine(lookAhead)) {
        if (lookAhead.empty()) {
            return true;
        }
        const char first = lookAhead[0];
        if (first != ' ' && first != '\t' && first != '\n' && first != '\v' && first != '\f' &&
            first != '\r') {
            return true;
        }
        line.append(lookAhead, 1, std::string::npos);
        lookAhead.clear();
    }
    return true;
}

CICalendar::CICalendar() : calendarRef_(nextCalendarRef++), dirty_(false), readCut_(false) {
    calendarRegistry().emplace(calendarRef_, this);
    initDefaultProperties();
}

CICalendar::~CICalendar() {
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
    static CICalendar calendar;
    static StoreRegistration registration;
    return calendar;
}

void CICalendar::initComponentRegistry() {
    ComponentRegistry& top = topLevelRegistry();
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
    if (text == field) {
        return;
    }
    field = text;
    removeProperties(name);
    if (!text.empty()) {
        addProperty(CICalendarProperty(name, text, CICalendarValue::TEXT));
    }
    dirty_ = true;
}

std::string CICalendar::getMethod() {
    std::string method;
    if (hasProperty("METHOD")) {
        loadText("METHOD", method);
    }
    return method;
}

CICalendarComponentDB& CICalendar::getComponentDB(int storeIndex) {
    switch (storeIndex) {
        case VTODO_STORE:
            return vToDos_;
        case VJOURNAL_STORE:
            return vJournals_;
        case VFREEBUSY_STORE:
            return vFreeBusys_;
        case VTIMEZONE_STORE:
            return vTimezones_;
        default:
            return vEvents_;
    }
}

bool CICalendar::addComponent(std::unique_ptr<CICalendarComponent> component) {
    if (!component || component->getType() < VEVENT_STORE ||
        component->getType() > VTIMEZONE_STORE) {
        return false;
    }
    return getComponentDB(component->getType()).addComponent(component);
}

bool CICalendar::addComponentToDB(CICalendarComponentDB& store,
                                  std::unique_ptr<CICalendarComponent> component) {
    return component && store.addComponent(component);
}

bool CICalendar::addNew(int storeIndex, std::unique_ptr<CICalendarComponent>& component,
                        bool keepIdentity) {
    if (!component) {
        return false;
    }
    if (!keepIdentity) {
        component->initUID(std::string());
        component->initDTSTAMP();
    }
    CICalendarComponent* stored = component.get();
    if (!getComponentDB(storeIndex).addComponent(component)) {
        return false;
    }
    dirty_ = true;
    CICalendarComponentRecord::recordAction(changeRecords_, *stored,
                                            CICalendarComponentRecord::ADDED);
    return true;
}

bool CICalendar::addNewVEvent(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity) {
    return addNew(VEVENT_STORE, component, keepIdentity);
}

bool CICalendar::addNewVToDo(std::unique_ptr<CICalendarComponent>& component, bool keepIdentity) {
    return addNew(VTODO_STORE, component, keepIdentity);
}

std::unique_ptr<CICalendarComponent> CICalendar::removeFrom(int storeIndex,
                                                            CICalendarComponent* component) {
    CICalendarComponentDB& store = getComponentDB(storeIndex);
    if (component == nullptr || store.findComponent(component->getMapKey()) != component) {
        return nullptr;
    }
    CICalendarComponentRecord::recordAction(changeRecords_, *component,
                                            CICalendarComponentRecord::REMOVED);
    dirty_ = true;
    return store.removeComponent(component);
}

std::unique_ptr<CICalendarComponent> CICalendar::removeVEvent(CICalendarComponent* component) {
    return removeFrom(VEVENT_STORE, component);
}

std::unique_ptr<CICalendarComponent> CICalendar::removeVToDo(CICalendarComponent* component) {
    return removeFrom(VTODO_STORE, component);
}

void CICalendar::changedComponent(const CICalendarComponent& component) {
    dirty_ = true;
    CICalendarComponentRecord::recordAction(changeRecords_, component,
                                            CICalendarComponentRecord::CHANGED);
}

void CICalendar::removeSeries(CICalendarComponentRecur& master) {
    std::vector<CICalendarComponentRecur*> overrides;
    vEvents_.getOverrides(master.getUID(), overrides);
    for (CICalendarComponentRecur* component : overrides) {
        if (component != &master) {
            removeFrom(VEVENT_STORE, component);
        }
    }
    removeFrom(VEVENT_STORE, &master);
}

void CICalendar::removeOverridesFrom(CICalendarComponentRecur& master,
                                     const CICalendarDateTime& start) {
    std::vector<CICalendarComponentRecur*> overrides;
    vEvents_.getOverrides(master.getUID(), overrides);
    for (CICalendarComponentRecur* component : overrides) {
        if (component != &master && component->getRecurrenceId().compare(start) >= 0) {
            removeFrom(VEVENT_STORE, component);
        }
    }
}

void CICalendar::removeRecurringInstance(
    const std::shared_ptr<CICalendarComponentExpanded>& instance, int scope) {
    if (!instance || instance->getOwner() == nullptr) {
        return;
    }
    CICalendarComponentRecur* master = instance->getOwner()->getMaster();
    const CICalendarDateTime start = instance->getInstanceStart();
    switch (scope) {
        case REMOVE_SERIES:
            removeSeries(*master);
            break;
        case REMOVE_THIS:
            master->excludeInstance(start);
            master->changed();
            break;
        case REMOVE_THIS_AND_LATER:
            if (start.compare(master->getStart()) <= 0) {
                removeSeries(*master);
            } else {
                removeOverridesFrom(*master, start);
                master->excludeFutureInstances(start);
                master->changed();
            }
            break;
        default:
            break;
    }
}

CICalendarComponent* CICalendar::getComponentByKey(const std::string& key) {
    for (int index = VEVENT_STORE; index <= VTIMEZONE_STORE; ++index) {
        if (CICalendarComponent* found = getComponentDB(index).findComponent(key)) {
            return found;
        }
    }
    return nullptr;
}

bool CICalendar::removeComponentByKey(const std::string& key) {
    for (int index = VEVENT_STORE; index <= VTIMEZONE_STORE; ++index) {
        CICalendarComponentDB& store = getComponentDB(index);
        if (CICalendarComponent* found = store.findComponent(key)) {
            store.removeComponent(found);
            return true;
        }
    }
    return false;
}

CICalendarComponent* CICalendar::findStoredComponent(const CICalendarComponent& component,
                                                     bool master) {
    const int type = component.getType();
    if (type < VEVENT_STORE || type > VTIMEZONE_STORE) {
        return nullptr;
    }
    return getComponentDB(type).findComponent(master ? component.getMasterKey()
                                                     : component.getMapKey());
}

void CICalendar::getRecurrenceIds(int storeIndex, const std::string& uid,
                                  std::vector<CICalendarDateTime>& ids) {
    getComponentDB(storeIndex).getRecurrenceIds(uid, ids);
}

void CICalendar::getOverrides(int storeIndex, const std::string& uid,
                              std::vector<CICalendarComponentRecur*>& list) {
    getComponentDB(storeIndex).getOverrides(uid, list);
}

// Time zones

CICalendarVTimezone* CICalendar::getVTimezone(const std::string& tzid) {
    return dynamic_cast<CICalendarVTimezone*>(vTimezones_.findComponent(tzid));
}

int CICalendar::getTimezoneOffsetSeconds(const std::string& tzid,
                                         const CICalendarDateTime& dateTime) {
    const CICalendarVTimezone* zone = getVTimezone(tzid);
    return zone == nullptr ? 0 : zone->getOffsetSeconds(dateTime);
}

std::string CICalendar::getTimezoneDescriptor(const std::string& tzid,
                                              const CICalendarDateTime& dateTime) {
    const CICalendarVTimezone* zone = getVTimezone(tzid);
    return zone == nullptr ? std::string() : zone->getDescriptor(dateTime);
}

void CICalendar::includeTimezones() {
    std::set<std::string> tzids;
    for (CICalendarComponentDB* store : {&vEvents_, &vToDos_, &vJournals_, &vFreeBusys_}) {
        for (const auto& entry : store->getComponents()) {
            entry.second->collectTimezones(tzids);
        }
    }
    CICalendar& timezones = getTimezoneCalendar();
    for (const std::string& tzid : tzids) {
        if (vTimezones_.findComponent(tzid) != nullptr || &timezones == this) {
            continue;
        }
        if (const CICalendarVTimezone* zone = timezones.getVTimezone(tzid)) {
            std::unique_ptr<CICalendarComponent> copy = zone->clone();
            vTimezones_.addComponent(copy);
        }
    }
}

void CICalendar::mergeTimezones(const CICalendar& source) {
    for (const auto& entry : source.vTimezones_.getComponents()) {
        const auto& zone = static_cast<const CICalendarVTimezone&>(*entry.second);
        if (CICalendarVTimezone* held = getVTimezone(entry.first)) {
            held->merge(zone);
            continue;
        }
        std::unique_ptr<CICalendarComponent> copy = zone.clone();
        vTimezones_.addComponent(copy);
    }
}

void CICalendar::upgradeTimezones() {
    for (const auto& entry : vTimezones_.getComponents()) {
        static_cast<CICalendarVTimezone&>(*entry.second).upgradeRules2007();
    }
}

bool CICalendar::timezonesUpToDate(std::vector<std::string>& tzids) {
    bool upToDate = true;
    for (const auto& entry : vTimezones_.getComponents()) {
        if (!static_cast<const CICalendarVTimezone&>(*entry.second).validFor2007()) {
            tzids.push_back(entry.first);
            upToDate = false;
        }
    }
    return upToDate;
}

void CICalendar::getTimezoneIdsByOffset(std::vector<std::string>& tzids) {
    std::vector<std::pair<int, std::string>> zones;
    for (const auto& entry : vTimezones_.getComponents()) {
        zones.emplace_back(static_cast<CICalendarVTimezone&>(*entry.second).getSortOffset(),
                           entry.first);
    }
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& zone : zones) {
        tzids.push_back(zone.second);
    }
}

// Reading

namespace {

enum class ReadState { OUTSIDE, IN_CALENDAR, IN_COMPONENT, NESTED };

}  // namespace

void CICalendar::readProperty(CICalendarComponentBase& target, const std::string& line) {
    CICalendarProperty property;
    if (property.parse(line) && !property.isDelimiter()) {
        target.addProperty(property);
    }
}

bool CICalendar::validateProperty(const CICalendarProperty& property) {
    const auto textIs = [&property](const char* expected) {
        const CICalendarPlainTextValue* value = property.getTextValue();
        return value != nullptr && value->getType() == CICalendarValue::TEXT &&
               value->text == expected;
    };
    if (property.getName() == "VERSION") {
        return textIs("2.0");
    }
    if (property.getName() == "CALSCALE") {
        return textIs("GREGORIAN");
    }
    return true;
}

bool CICalendar::isFixedProperty(const std::string& name) {
    return name == "VERSION" || name == "CALSCALE" || name == "PRODID";
}

// What the resource reader keeps besides the calendar's own reading.
struct CICalendar::ResourceReading {
    const std::string& resourceName;
    const std::string& entityTag;
    std::unique_ptr<CICalendarProperty> method;
    CICalendarComponent* result;
    bool timezoneRead;
};

bool CICalendar::parse(std::istream& input) {
    return read(input, nullptr);
}

CICalendarComponent* CICalendar::parseComponent(std::istream& input,
                                                const std::string& resourceName,
                                                const std::string& entityTag) {
    ResourceReading resource{resourceName, entityTag, nullptr, nullptr, false};
    read(input, &resource);
    return resource.result;
}

bool CICalendar::read(std::istream& input, ResourceReading* resource) {
    ExpansionBudget::Scope scope(resource != nullptr ? "CICalendar::parseComponent()"
                                                     : "CICalendar::parse()");
    const bool result = readLines(input, resource);
    readCut_ = scope.budget().isCut();
    return result;
}

bool CICalendar::readLines(std::istream& input, ResourceReading* resource) {
    initComponentRegistry();
    bool result = false;
    ReadState state = ReadState::OUTSIDE;
    std::unique_ptr<CICalendarComponent> current;
    std::unique_ptr<CICalendarComponent> parent;
    int storeIndex = VEVENT_STORE;
    std::string line;
    std::string lookAhead;
    while (!input.fail() && readFoldedLine(input, line, lookAhead)) {
        if (state == ReadState::OUTSIDE) {
            if (line == BEGIN_CALENDAR) {
                result = true;
                state = ReadState::IN_CALENDAR;
            }
        } else if (state == ReadState::IN_CALENDAR) {
            const auto top = topLevelRegistry().find(line);
            if (top != topLevelRegistry().end()) {
                current = top->second.factory(calendarRef_);
                storeIndex = top->second.storeIndex;
                state = ReadState::IN_COMPONENT;
                if (resource != nullptr) {
                    startResourceComponent(*resource, *current);
                }
            } else if (line == END_CALENDAR) {
                if (resource != nullptr) {
                    break;
                }
                finalise();
                state = ReadState::OUTSIDE;
            } else {
                CICalendarProperty property;
                if (!property.parse(line) || property.isDelimiter()) {
                    continue;
                }
                if (resource != nullptr) {
                    if (property.getName() == "METHOD") {
                        property.setName(PRIVATE_METHOD);
                        resource->method = std::make_unique<CICalendarProperty>(property);
                    }
                } else if (!validateProperty(property)) {
                    return false;
                } else if (!isFixedProperty(property.getName())) {
                    addProperty(property);
                }
            }
        } else if (line == current->getEndDelimiter()) {
            current->finalise();
            if (resource != nullptr) {
                current->setRURL(resource->resourceName);
                current->setETag(resource->entityTag);
            }
            if (state == ReadState::NESTED) {
                parent->addSubComponent(current);
                current = std::move(parent);
                state = ReadState::IN_COMPONENT;
            } else {
                const CICalendarComponent* view = current.get();
                if (!getComponentDB(storeIndex).addComponent(current) && resource != nullptr &&
                    resource->result == view) {
                    resource->result = nullptr;
                }
                current.reset();
                state = ReadState::IN_CALENDAR;
            }
        } else {
            const auto nested = nestedRegistry().find(line);
            if (state == ReadState::IN_COMPONENT && nested != nestedRegistry().end()) {
                parent = std::move(current);
                current = nested->second.factory(calendarRef_);
                state = ReadState::NESTED;
            } else {
                readProperty(*current, line);
            }
        }
    }
    const bool merge = resource == nullptr || resource->timezoneRead;
    if (resource != nullptr && current &&
        (resource->result == current.get() || (parent && resource->result == parent.get()))) {
        resource->result = nullptr;
    }
    if (merge && this != &getTimezoneCalendar()) {
        getTimezoneCalendar().mergeTimezones(*this);
    }
    return result;
}

void CICalendar::startResourceComponent(ResourceReading& resource, CICalendarComponent& component) {
    if (component.getType() == CICalendarComponent::VTIMEZONE) {
        resource.timezoneRead = true;
        return;
    }
    if (resource.method) {
        component.addProperty(*resource.method);
    }
    if (resource.result == nullptr) {
        resource.result = &component;
    }
}

// Writing

std::ostream& CICalendar::generate(std::ostream& os, bool withPrivate) {
    includeTimezones();
    os << BEGIN_CALENDAR << "\r\n";
    generateProperties(os);
    for (CICalendarComponentDB* store :
         {&vTimezones_, &vEvents_, &vToDos_, &vJournals_, &vFreeBusys_}) {
        for (const auto& entry : store->getComponents()) {
            entry.second->generate(os, withPrivate);
        }
    }
    os << END_CALENDAR << "\r\n";
    return os;
}

void CICalendar::generateComponent(std::ostream& os, const CICalendarComponent& component) {
    std::vector<CICalendarComponentRecur*> overrides;
    if (dynamic_cast<const CICalendarComponentRecur*>(&component) != nullptr &&
        component.getType() >= VEVENT_STORE && component.getType() <= VTIMEZONE_STORE) {
        getComponentDB(component.getType()).getOverrides(component.getUID(), overrides);
    }
    overrides.erase(std::remove(overrides.begin(), overrides.end(), &component), overrides.end());
    std::set<std::string> tzids;
    component.collectTimezones(tzids);
    for (const CICalendarComponentRecur* other : overrides) {
        other->collectTimezones(tzids);
    }

    os << BEGIN_CALENDAR << "\r\n";
    generateProperties(os);
    for (const std::string& tzid : tzids) {
        CICalendarVTimezone* zone = getVTimezone(tzid);
        if (zone == nullptr) {
            zone = getTimezoneCalendar().getVTimezone(tzid);
        }
        if (zone != nullptr) {
            zone->generate(os, false);
        }
    }
    const_cast<CICalendarComponent&>(component).generate(os, false);
    for (CICalendarComponentRecur* other : overrides) {
        other->generate(os, false);
    }
    os << END_CALENDAR << "\r\n";
}

// Queries

bool CICalendar::getEventInstances(const CICalendarPeriod& range, Instances& list,
                                   bool allDayFirst) {
    ExpansionBudget::Scope scope("CICalendar::getEventInstances()");
    const CICalendarPeriod bounded = boundedRange(range);
    bool whole = true;
    for (const auto& entry : vEvents_.getComponents()) {
        if (auto* event = dynamic_cast<CICalendarComponentRecur*>(entry.second.get())) {
            whole = event->expandPeriod(bounded, list) && whole;
        }
    }
    if (!list.empty()) {
        std::sort(list.begin(), list.end(),
                  allDayFirst ? &CICalendarComponentExpanded::sortAllDayFirst
                              : &CICalendarComponentExpanded::sortByStart);
    }
    return whole && !scope.budget().isCut();
}

void CICalendar::getToDos(bool onlyOpen, bool allDates, const CICalendarDateTime& upTo,
                          Instances& list) {
    CICalendarDateTime yesterday = CICalendarClock::nowUtc();
    yesterday.day -= 1;
    yesterday.normalize();
    const CICalendarDateTime today = CICalendarClock::today();
    for (const auto& entry : vToDos_.getComponents()) {
        auto* todo = dynamic_cast<CICalendarVToDo*>(entry.second.get());
        if (todo == nullptr) {
            continue;
        }
        if (onlyOpen) {
            if (todo->getStatus() == CICalendarVToDo::STATUS_CANCELLED) {
                continue;
            }
            if (todo->getStatus() == CICalendarVToDo::STATUS_COMPLETED &&
                !(todo->hasCompleted() && todo->getCompleted().compare(yesterday) >= 0)) {
                continue;
            }
        }
        if (!allDates) {
            const CICalendarDateTime& when = todo->hasEnd() ? todo->getEnd() : today;
            if (when.compare(upTo) > 0) {
                continue;
            }
        }
        list.push_back(std::make_shared<CICalendarComponentExpanded>(todo));
    }
}

bool CICalendar::getFreeBusy(const CICalendarPeriod& range, CICalendarBusyList& list) {
    ExpansionBudget::Scope scope("CICalendar::getFreeBusy()");
    Instances instances;
    const bool whole = getEventInstances(range, instances, true);
    for (const auto& instance : instances) {
        CICalendarComponentRecur* owner = instance->getOwner();
        if (instance->isAllDay() || isTransparent(*owner)) {
            continue;
        }
        const auto* event = dynamic_cast<const CICalendarVEvent*>(owner);
        const int status = event == nullptr ? CICalendarVEvent::STATUS_NONE : event->getStatus();
        int type = 0;
        if (status == CICalendarVEvent::STATUS_NONE ||
            status == CICalendarVEvent::STATUS_CONFIRMED) {
            type = CICalendarBusyEntry::BUSY;
        } else if (status == CICalendarVEvent::STATUS_TENTATIVE) {
            type = CICalendarBusyEntry::BUSY_TENTATIVE;
        }
        if (type != 0) {
            list.push_back(CICalendarBusyEntry{
                type, CICalendarPeriod(instance->getInstanceStart(), instance->getInstanceEnd())});
        }
    }
    std::vector<CICalendarVFreeBusy*> components;
    getVFreeBusyComponents(range, components);
    for (CICalendarVFreeBusy* component : components) {
        component->getBusyListInRange(range, list);
    }
    normalizeBusyList(list);
    return whole && !scope.budget().isCut();
}

bool CICalendar::fillFreeBusy(const CICalendarPeriod& range, CICalendarComponent& component) {
    ExpansionBudget::Scope scope("CICalendar::fillFreeBusy()");
    Instances instances;
    const bool whole = getEventInstances(range, instances, true);
    bool open = false;
    CICalendarDateTime start;
    CICalendarDateTime end;
    const auto addBusy = [&component, &start, &end]() {
        component.addProperty(CICalendarProperty("FREEBUSY", CICalendarPeriod(start, end)));
    };
    for (const auto& instance : instances) {
        if (instance->isAllDay() || isTransparent(*instance->getOwner())) {
            continue;
        }
        if (!open) {
            open = true;
            start = instance->getInstanceStart();
            end = instance->getInstanceEnd();
            continue;
        }
        if (instance->getInstanceStart().compare(end) > 0) {
            addBusy();
            start = instance->getInstanceStart();
            end = instance->getInstanceEnd();
        }
        if (instance->getInstanceEnd().compare(end) > 0) {
            end = instance->getInstanceEnd();
        }
    }
    if (open) {
        addBusy();
    }
    return whole && !scope.budget().isCut();
}

void CICalendar::getVFreeBusyList(CICalendarBusyList& list) {
    for (const auto& entry : vFreeBusys_.getComponents()) {
        if (auto* component = dynamic_cast<CICalendarVFreeBusy*>(entry.second.get())) {
            component->getBusyList(list);
        }
    }
    normalizeBusyList(list);
}

void CICalendar::getVFreeBusyComponents(const CICalendarPeriod& range,
                                        std::vector<CICalendarVFreeBusy*>& list) {
    for (const auto& entry : vFreeBusys_.getComponents()) {
        if (auto* component = dynamic_cast<CICalendarVFreeBusy*>(entry.second.get())) {
            component->addIfOverlapping(range, list);
        }
    }
}

}  // namespace iCal
