// The property container that the calendar and every component derive from, with its typed loaders.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "ical/CICalendarProperty.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class CICalendarRecurrenceSet;

// Keeps the properties of one VCALENDAR or one component by name (byte order,
// equal names in insertion order), writes them, and copies named values out into
// model fields. Copies clone every value. The loaders never throw for a missing or
// unsuitable property: they answer false and leave their output as it was.
class CICalendarComponentBase {
  public:
    using Properties = std::multimap<std::string, CICalendarProperty>;

    CICalendarComponentBase();
    CICalendarComponentBase(const CICalendarComponentBase& other);
    CICalendarComponentBase& operator=(const CICalendarComponentBase& other);
    virtual ~CICalendarComponentBase();

    // Takes the model's own fields out of the properties after reading.
    virtual void finalise() = 0;
    // Writes the object's iCalendar text; `withPrivate` adds the model's private
    // properties. Returns `os`.
    virtual std::ostream& generate(std::ostream& os, bool withPrivate) = 0;

    // The first property of the name only: for type INTEGER (8) an integer value,
    // for UTC-OFFSET (14) an offset in seconds; false for any other type.
    virtual bool loadInteger(const char* name, int& output, int type);
    // The text of the first property of the name when it is TEXT, URI or CAL-ADDRESS.
    virtual bool loadText(const char* name, std::string& output);
    // The date-time of the first property when it is DATE or DATE-TIME, its zone
    // (from the TZID parameter) included.
    virtual bool loadDateTime(const char* name, CICalendarDateTime& output);
    virtual bool loadDuration(const char* name, CICalendarDuration& output);
    // The period as stored, with the form it was written in.
    virtual bool loadPeriod(const char* name, CICalendarPeriod& output);
    // Appends a copy of the rule of every property of the name that holds one to the
    // set's rules (`include`) or exclusion rules. True when the name is present,
    // even when nothing was appended.
    virtual bool loadRecurrenceRules(const char* name, CICalendarRecurrenceSet& set, bool include);
    // Appends the dates of every multi-value property of the name to the set's dates
    // (`include`) or exclusion dates: each date-time element, after the property's
    // TZID (when it has one) was set on the stored element's zone, and the start of
    // each period element. True when the name is present.
    virtual bool loadRecurrenceDates(const char* name, CICalendarRecurrenceSet& set, bool include);

    // Inserts a copy (value cloned) after the properties of the same name.
    void addProperty(const CICalendarProperty& property);
    // Removes every property of the name; returns how many.
    std::size_t removeProperties(const std::string& name);
    bool hasProperty(const std::string& name) const;
    std::size_t countProperty(const std::string& name) const;
    Properties& getProperties() { return properties_; }
    const Properties& getProperties() const { return properties_; }
    // Writes every property line in the container's order; nothing when empty.
    void generateProperties(std::ostream& os);

  private:
    // The first property of the name, or null.
    CICalendarProperty* firstProperty(const char* name);

    Properties properties_;
};

}  // namespace iCal
