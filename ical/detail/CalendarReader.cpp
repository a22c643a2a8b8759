/*
 * Reads iCalendar lines as a state machine: outside a calendar, in it, in a top-level component,
 * in one nested component. Registry matches open components and the open one's end delimiter
 * closes it, and every other line becomes a property. Each closed top-level component goes to the
 * calendar's store chosen at its BEGIN line; a nested one goes to its parent. The virtual hooks
 * are called at fixed points of that path: calendar properties, END:VCALENDAR, component begin,
 * end and drop, and the final time-zone merge. WholeCalendarReader and ResourceReader differ only
 * in those hooks.
 */
#include "ical/detail/CalendarReader.h"

#include <utility>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponent.h"
#include "ical/CICalendarProperty.h"

namespace iCal {
namespace detail {

namespace {

// The name under which ResourceReader keeps a METHOD calendar property and copies it into
// components.
const char* const PRIVATE_METHOD = "X-QUENTARA-PRIVATE-METHOD";

// Adds the line to `target` when it reads as a property other than one named BEGIN or END.
void addPropertyLine(CICalendarComponentBase& target, const std::string& line) {
    CICalendarProperty property;
    // A line that does not parse, or a stray BEGIN or END not matched by a registry, is dropped
    // without a trace.
    if (property.parse(line) && !property.isDelimiter()) {
        target.addProperty(property);
    }
}

}  // namespace

// storeIndex_ matters only once a top-level component has set it in readInCalendar.
CalendarReader::CalendarReader(CICalendar& calendar)
    : calendar_(calendar), state_(State::OUTSIDE), storeIndex_(CICalendar::VEVENT_STORE) {}

CalendarReader::~CalendarReader() = default;

void CalendarReader::beginComponent(CICalendarComponent&) {}

void CalendarReader::endComponent(CICalendarComponent&) {}

void CalendarReader::dropComponent(const CICalendarComponent&) {}

bool CalendarReader::mergesTimezones() const {
    return true;
}

bool CalendarReader::read(std::istream& input) {
    // The registries are looked up by readInCalendar and readInComponent, so they must be set up
    // before the first line.
    CICalendar::initComponentRegistry();
    bool begun = false;
    std::string line;
    std::string lookAhead;
    // lookAhead is passed back on every call, so the unfolding can carry text from one call to the
    // next.
    while (!input.fail() && readFoldedLine(input, line, lookAhead)) {
        if (state_ == State::OUTSIDE) {
            // Every line before an exact, case-sensitive "BEGIN:VCALENDAR" is skipped.
            if (line == BEGIN_CALENDAR) {
                begun = true;
                state_ = State::IN_CALENDAR;
            }
        } else if (state_ == State::IN_CALENDAR) {
            const Step step = readInCalendar(line);
            // A refused calendar property returns at once: the time-zone merge below is skipped
            // and the result is false, even though a calendar had begun.
            if (step == Step::REFUSED) {
                return false;
            }
            if (step == Step::END) {
                break;
            }
        } else {
            readInComponent(line);
        }
    }
    // The input ended inside a component. The drop hook gets the top-level one (the parent when
    // nested); both stay owned by current_ and parent_ and are deleted with the reader.
    if (current_) {
        dropComponent(parent_ ? *parent_ : *current_);
    }
    CICalendar& timezones = CICalendar::getTimezoneCalendar();
    // Merging the time-zone calendar into itself is skipped by comparing addresses.
    if (mergesTimezones() && &calendar_ != &timezones) {
        timezones.mergeTimezones(calendar_);
    }
    // True as soon as a BEGIN line was seen, even when its END line never came.
    return begun;
}

CalendarReader::Step CalendarReader::readInCalendar(const std::string& line) {
    // The whole line is the key, for example "BEGIN:VEVENT"; the factory builds the component and
    // the entry names its store.
    const CICalendar::ComponentRegistry& topLevel = CICalendar::getTopLevelRegistry();
    const auto top = topLevel.find(line);
    if (top != topLevel.end()) {
        current_ = top->second.factory(calendar_.getCalendarRef());
        storeIndex_ = top->second.storeIndex;
        state_ = State::IN_COMPONENT;
        // The hook runs before any property line is added, so ResourceReader's METHOD copy becomes
        // the first property.
        beginComponent(*current_);
        return Step::READ_ON;
    }
    if (line == END_CALENDAR) {
        // The state is reset before the hook, so when it reads on, the loop waits for the next
        // BEGIN:VCALENDAR.
        state_ = State::OUTSIDE;
        return endCalendar() ? Step::READ_ON : Step::END;
    }
    CICalendarProperty property;
    if (!property.parse(line) || property.isDelimiter()) {
        return Step::READ_ON;
    }
    // takeCalendarProperty gets a non-const property, so a hook may rename it before keeping it.
    return takeCalendarProperty(property) ? Step::READ_ON : Step::REFUSED;
}

void CalendarReader::readInComponent(const std::string& line) {
    // The end line is tested first. While nested it is the nested component's end, so the parent's
    // end line (say END:VEVENT inside a VALARM) falls to addPropertyLine and is dropped, leaving
    // the parent open.
    if (line == current_->getEndDelimiter()) {
        endCurrent();
        return;
    }
    // Only one level nests: in the NESTED state a further BEGIN line is not looked up and is
    // dropped as a delimiter, and its lines become properties of the nested component.
    if (state_ == State::IN_COMPONENT) {
        const CICalendar::ComponentRegistry& nestedLevel = CICalendar::getNestedRegistry();
        const auto nested = nestedLevel.find(line);
        if (nested != nestedLevel.end()) {
            // The parent is parked unfinalised; endCurrent finalises it only when its own end line
            // comes.
            parent_ = std::move(current_);
            current_ = nested->second.factory(calendar_.getCalendarRef());
            state_ = State::NESTED;
            return;
        }
    }
    addPropertyLine(*current_, line);
}

void CalendarReader::endCurrent() {
    // finalise runs before the hook, so endComponent sees the finished component.
    current_->finalise();
    endComponent(*current_);
    if (state_ == State::NESTED) {
        // A sub-component the parent refuses is deleted here.
        parent_->addSubComponent(current_);
        current_ = std::move(parent_);
        state_ = State::IN_COMPONENT;
        return;
    }
    // A store that refuses the component triggers the drop hook before reset deletes what current_
    // still holds.
    if (!calendar_.getComponentDB(storeIndex_).addComponent(current_)) {
        dropComponent(*current_);
    }
    current_.reset();
    // Back in the calendar, where the next line may open another top-level component.
    state_ = State::IN_CALENDAR;
}

WholeCalendarReader::WholeCalendarReader(CICalendar& calendar) : CalendarReader(calendar) {}

bool WholeCalendarReader::takeCalendarProperty(CICalendarProperty& property) {
    // A VERSION or CALSCALE that fails validation ends the whole reading with false.
    if (!CICalendar::validateProperty(property)) {
        return false;
    }
    // Fixed properties are still validated above, but they are not added to the calendar.
    if (!CICalendar::isFixedProperty(property.getName())) {
        calendar_.addProperty(property);
    }
    return true;
}

bool WholeCalendarReader::endCalendar() {
    // Each VCALENDAR is finalised at its own end line; true lets several follow in one input.
    calendar_.finalise();
    return true;
}

ResourceReader::ResourceReader(CICalendar& calendar, const std::string& resourceName,
                               const std::string& entityTag)
    : CalendarReader(calendar),
      resourceName_(resourceName),
      entityTag_(entityTag),
      result_(nullptr),
      timezoneRead_(false) {}

ResourceReader::~ResourceReader() = default;

bool ResourceReader::takeCalendarProperty(CICalendarProperty& property) {
    // The property is renamed in place and a copy kept; a later METHOD replaces the earlier one
    // only for components that begin after it.
    if (property.getName() == "METHOD") {
        property.setName(PRIVATE_METHOD);
        method_ = std::make_unique<CICalendarProperty>(property);
    }
    return true;
}

bool ResourceReader::endCalendar() {
    // The reading ends at the first END:VCALENDAR, so any later calendar in the input is not read.
    return false;
}

void ResourceReader::beginComponent(CICalendarComponent& component) {
    // A VTIMEZONE neither receives the METHOD copy nor becomes the result; it only turns on the
    // merge.
    if (component.getType() == CICalendarComponent::VTIMEZONE) {
        timezoneRead_ = true;
        return;
    }
    if (method_) {
        component.addProperty(*method_);
    }
    // Only the first non-VTIMEZONE top-level component is the result; later ones are read but not
    // reported.
    if (result_ == nullptr) {
        result_ = &component;
    }
}

void ResourceReader::endComponent(CICalendarComponent& component) {
    // endComponent also runs for nested components, so they carry the resource's name and tag too.
    component.setRURL(resourceName_);
    component.setETag(entityTag_);
}

void ResourceReader::dropComponent(const CICalendarComponent& component) {
    // Clears the result when that very component is about to be deleted, so getResult never points
    // at freed memory.
    if (result_ == &component) {
        result_ = nullptr;
    }
}

// Without a top-level VTIMEZONE in the resource, the time-zone calendar is left alone.
bool ResourceReader::mergesTimezones() const {
    return timezoneRead_;
}

}  // namespace detail
}  // namespace iCal
