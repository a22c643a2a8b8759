/*
 * Stores the properties of one object in a multimap keyed by name and copies typed values out of
 * them into model fields. Each scalar loader reads only the first property of a name, through
 * firstProperty and copyField. copyField checks the value's dynamic class before it copies one
 * member into the caller's output. The recurrence loaders instead walk every property of the name
 * and append what they find to a recurrence set.
 */
#include "ical/CICalendarComponentBase.h"

#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarDurationValue.h"
#include "ical/CICalendarIntegerValue.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarPeriodValue.h"
#include "ical/CICalendarPlainTextValue.h"
#include "ical/CICalendarRecurrenceSet.h"
#include "ical/CICalendarRecurrenceValue.h"
#include "ical/CICalendarUTCOffsetValue.h"

namespace iCal {

CICalendarComponentBase::CICalendarComponentBase() = default;

CICalendarComponentBase::CICalendarComponentBase(const CICalendarComponentBase& other) = default;

CICalendarComponentBase& CICalendarComponentBase::operator=(const CICalendarComponentBase& other) =
    default;

CICalendarComponentBase::~CICalendarComponentBase() = default;

CICalendarProperty* CICalendarComponentBase::firstProperty(const char* name) {
    // lower_bound, not find: among equal names the first inserted is wanted.
    const auto found = properties_.lower_bound(name);
    // The key found must equal name exactly, because lower_bound returns the next larger name when
    // there is no match.
    return found == properties_.end() || found->first != name ? nullptr : &found->second;
}

namespace {

// Copies `field` of the property's value into `output` when the value is a `Value`.
template <typename Value, typename Field>
bool copyField(const CICalendarProperty* property, Field Value::*field, Field& output) {
    // A null property and a value of another class both end in false, with output untouched.
    const auto* value =
        property == nullptr ? nullptr : dynamic_cast<const Value*>(property->getValue());
    if (value == nullptr) {
        return false;
    }
    output = value->*field;
    return true;
}

}  // namespace

bool CICalendarComponentBase::loadInteger(const char* name, int& output, int type) {
    // type only selects which value class to expect; a property holding the other class makes the
    // copy fail.
    if (type == CICalendarValue::INTEGER) {
        return copyField(firstProperty(name), &CICalendarIntegerValue::number, output);
    }
    if (type == CICalendarValue::UTC_OFFSET) {
        return copyField(firstProperty(name), &CICalendarUTCOffsetValue::offsetSeconds, output);
    }
    return false;
}

bool CICalendarComponentBase::loadText(const char* name, std::string& output) {
    // The dynamic_cast also accepts subclasses of CICalendarPlainTextValue, such as
    // CICalendarCalAddressValue.
    return copyField(firstProperty(name), &CICalendarPlainTextValue::text, output);
}

bool CICalendarComponentBase::loadDateTime(const char* name, CICalendarDateTime& output) {
    return copyField(firstProperty(name), &CICalendarDateTimeValue::dateTime, output);
}

bool CICalendarComponentBase::loadDuration(const char* name, CICalendarDuration& output) {
    return copyField(firstProperty(name), &CICalendarDurationValue::duration, output);
}

bool CICalendarComponentBase::loadPeriod(const char* name, CICalendarPeriod& output) {
    return copyField(firstProperty(name), &CICalendarPeriodValue::period, output);
}

bool CICalendarComponentBase::loadRecurrenceRules(const char* name, CICalendarRecurrenceSet& set,
                                                  bool include) {
    const auto range = properties_.equal_range(name);
    // With no property of the name the answer is false and the set is left unchanged.
    if (range.first == range.second) {
        return false;
    }
    // include picks the target list once, so every rule of the name goes to the same list.
    std::vector<CICalendarRecurrence>& rules = include ? set.rules : set.exclusionRules;
    for (auto it = range.first; it != range.second; ++it) {
        // A property whose value holds no rule is skipped but still counts as present.
        if (const CICalendarRecurrenceValue* value = it->second.getRecurrenceValue()) {
            rules.push_back(value->recurrence);
        }
    }
    return true;
}

bool CICalendarComponentBase::loadRecurrenceDates(const char* name, CICalendarRecurrenceSet& set,
                                                  bool include) {
    const auto range = properties_.equal_range(name);
    if (range.first == range.second) {
        return false;
    }
    std::vector<CICalendarDateTime>& dates = include ? set.dates : set.exclusionDates;
    for (auto it = range.first; it != range.second; ++it) {
        CICalendarMultiValue* list = it->second.getMultiValue();
        if (list == nullptr) {
            continue;
        }
        // The TZID parameter is read per property, so each property line applies its own zone to
        // its own elements.
        const std::string tzid = it->second.getAttributeValue("TZID");
        for (const auto& element : list->getElements()) {
            if (auto* dateTime = dynamic_cast<CICalendarDateTimeValue*>(element.get())) {
                if (!tzid.empty()) {
                    // The stored element itself is changed, not only the appended copy, so
                    // afterwards the property's value carries the zone too.
                    dateTime->dateTime.timezone.tzid = tzid;
                }
                dates.push_back(dateTime->dateTime);
            } else if (const auto* period = dynamic_cast<CICalendarPeriodValue*>(element.get())) {
                // A period contributes only its start; its end or duration is dropped.
                dates.push_back(period->period.start);
            }
        }
    }
    return true;
}

void CICalendarComponentBase::addProperty(const CICalendarProperty& property) {
    // emplace on a multimap places the new entry after the existing entries with an equal key,
    // which keeps insertion order among them.
    properties_.emplace(property.getName(), property);
}

std::size_t CICalendarComponentBase::removeProperties(const std::string& name) {
    // Erasing by key removes all entries of that name and returns their count; it returns 0 when
    // there are none.
    return properties_.erase(name);
}

bool CICalendarComponentBase::hasProperty(const std::string& name) const {
    return properties_.count(name) != 0;
}

std::size_t CICalendarComponentBase::countProperty(const std::string& name) const {
    return properties_.count(name);
}

void CICalendarComponentBase::generateProperties(std::ostream& os) {
    for (auto& entry : properties_) {
        // Delimiter properties are left out here, because the components' generate writes the
        // BEGIN and END lines itself.
        if (!entry.second.isDelimiter()) {
            entry.second.generate(os);
        }
    }
}

}  // namespace iCal
