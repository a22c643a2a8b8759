// One iCalendar content line: a name, its parameters and one value, read and written.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarAttribute.h"
#include "ical/CICalendarValue.h"
#include "runtime/CICalendarDateTime.h"
#include "runtime/CICalendarDuration.h"
#include "runtime/CICalendarPeriod.h"

namespace iCal {

class CICalendarCalAddressValue;
class CICalendarDateTimeValue;
class CICalendarDurationValue;
class CICalendarIntegerValue;
class CICalendarMultiValue;
class CICalendarPeriodValue;
class CICalendarPlainTextValue;
class CICalendarRecurrence;
class CICalendarRecurrenceValue;
class CICalendarURIValue;
class CICalendarUTCOffsetValue;

// Reads a content line, types its value by the property name and the VALUE
// parameter, and writes the line back with VALUE brought up to date and folded.
// Names of properties and parameters compare byte by byte, case-sensitively.
// Copies clone the value; the property owns it.
class CICalendarProperty {
  public:
    // Parameters by name in ascending byte order; equal names in insertion order.
    using Attributes = std::multimap<std::string, CICalendarAttribute>;

    // The most bytes of the first physical line of a written content line; every
    // continuation line holds one space and at most this many bytes more.
    static constexpr std::size_t FOLD_LENGTH = 74;

    // No name, no parameters, no value: ready for parse.
    CICalendarProperty();
    // A name and one typed value, as setValue makes it.
    CICalendarProperty(const std::string& name, const CICalendarRecurrence& rule);
    CICalendarProperty(const std::string& name, const CICalendarPeriod& period);
    CICalendarProperty(const std::string& name, const CICalendarDuration& duration);
    CICalendarProperty(const std::string& name, const CICalendarDateTime& dateTime);
    CICalendarProperty(const std::string& name, const std::string& text, int type);
    CICalendarProperty(const std::string& name, int number);
    CICalendarProperty(const std::string& name, const std::vector<CICalendarDateTime>& dates);
    CICalendarProperty(const CICalendarProperty& other);
    CICalendarProperty& operator=(const CICalendarProperty& other);
    virtual ~CICalendarProperty();

    // Reads one unfolded content line without its line end. True when the property
    // holds a value afterwards. False for a line without a name, ending right after
    // the name or before any ':', with a parameter lacking its name or its '=', with
    // an unterminated quote, or with anything but ';', ':' or ',' after a quoted
    // value; what was read before the failure stays. Parameter values may be empty;
    // quoted ones are taken byte for byte up to the next '"'.
    bool parse(const std::string& line);
    // Replaces the value by one made from `text`: the default type of the name
    // (TEXT when it has none), replaced by a known VALUE parameter's type; a
    // multi-value for the names of multiValuedNames; a DATE-TIME single value takes
    // the first TZID parameter's value as its zone's TZID before it is parsed.
    void parseValue(const std::string& text);
    // Writes the content line with its CR LF, folded after FOLD_LENGTH bytes and
    // never inside a UTF-8 character (over other bytes, the fold still advances).
    // Brings the VALUE parameter up to date first.
    void generate(std::ostream& os);
    // Removes every VALUE parameter, then, for a name with a default type whose
    // value reports another type that has a VALUE name, adds VALUE with that name.
    void refreshValueAttribute();

    // Each replaces the value, refreshes VALUE, and for a date-time (or the first
    // of a list) that is timed, not UTC and has a TZID, replaces every TZID
    // parameter by one with that TZID. A list is a multi-value of DATE when its
    // first entry is date only, else of DATE-TIME. The text form makes the value of
    // `type` and, for TEXT, URI and CAL-ADDRESS, gives it the text.
    void setValue(const CICalendarRecurrence& rule);
    void setValue(const CICalendarPeriod& period);
    void setValue(const CICalendarDuration& duration);
    void setValue(const CICalendarDateTime& dateTime);
    void setValue(const std::string& text, int type);
    void setValue(int number);
    void setValue(const std::vector<CICalendarDateTime>& dates);

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Whether the name is BEGIN or END in any case: such a line would open or close
    // a component, so it is never kept or written as a property.
    bool isDelimiter() const;

    const Attributes& getAttributes() const { return attributes_; }
    // Inserts a copy after the parameters of the same name.
    void addAttribute(const CICalendarAttribute& attribute);
    // Removes every parameter of the name; returns how many.
    std::size_t removeAttributes(const std::string& name);
    std::size_t countAttributes(const std::string& name) const;
    bool hasAttribute(const std::string& name) const { return countAttributes(name) != 0; }
    // The first value of the first parameter of the name; empty when there is none.
    const std::string& getAttributeValue(const std::string& name) const;

    // The value, or null before one was made.
    CICalendarValue* getValue() { return value_.get(); }
    const CICalendarValue* getValue() const { return value_.get(); }

    // The value viewed as one class; null without a value or for another class.
    // getTextValue takes TEXT, URI and CAL-ADDRESS values.
    CICalendarDateTimeValue* getDateTimeValue();
    const CICalendarDateTimeValue* getDateTimeValue() const;
    CICalendarDurationValue* getDurationValue();
    const CICalendarDurationValue* getDurationValue() const;
    CICalendarPeriodValue* getPeriodValue();
    const CICalendarPeriodValue* getPeriodValue() const;
    CICalendarRecurrenceValue* getRecurrenceValue();
    const CICalendarRecurrenceValue* getRecurrenceValue() const;
    CICalendarMultiValue* getMultiValue();
    const CICalendarMultiValue* getMultiValue() const;
    CICalendarIntegerValue* getIntegerValue();
    const CICalendarIntegerValue* getIntegerValue() const;
    CICalendarUTCOffsetValue* getUTCOffsetValue();
    const CICalendarUTCOffsetValue* getUTCOffsetValue() const;
    CICalendarURIValue* getURIValue();
    const CICalendarURIValue* getURIValue() const;
    CICalendarCalAddressValue* getCalAddressValue();
    const CICalendarCalAddressValue* getCalAddressValue() const;
    CICalendarPlainTextValue* getTextValue();
    const CICalendarPlainTextValue* getTextValue() const;

    // The type tables, built on first use and never changed afterwards: VALUE
    // name by type code (15 rows), type code by VALUE name (14 rows; "FLOAT" reads
    // as FLOAT, never GEO), default type by property name (a name without a row
    // is TEXT), and the names whose value is always a multi-value.
    static const std::map<int, std::string>& valueNameByType();
    static const std::map<std::string, int>& typeByValueName();
    static const std::map<std::string, int>& defaultTypeByProperty();
    static const std::set<std::string>& multiValuedNames();
    // Builds the four tables when they are not built yet.
    static void loadTables();

  private:
    void replaceValue(std::unique_ptr<CICalendarValue> value);
    // The TZID parameter that a timed, non-UTC date-time with a TZID carries.
    void applyTimezone(const CICalendarDateTime& dateTime);
    template <typename T>
    T* valueAs() const;

    std::string name_;
    Attributes attributes_;
    std::unique_ptr<CICalendarValue> value_;
};

}  // namespace iCal
