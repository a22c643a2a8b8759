// The base of the iCalendar value classes, the value type codes and the factory of empty values.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace iCal {

// One property's value: knows its type code, reads itself from the text after the
// property's colon and writes itself back (without line end or folding). Reading
// never fails: text that does not fit the type leaves defaults or partial results.
// A value is owned by one property or one multi-value.
class CICalendarValue {
  public:
    // Value type codes; the VALUE parameter names are kept by CICalendarProperty.
    static constexpr int BINARY = 0;
    static constexpr int BOOLEAN = 1;
    static constexpr int CAL_ADDRESS = 2;
    static constexpr int DATE = 3;
    static constexpr int DATE_TIME = 4;
    static constexpr int DURATION = 5;
    static constexpr int FLOAT = 6;
    // The type of GEO: written as "FLOAT", but no VALUE name reads back as it.
    static constexpr int GEO = 7;
    static constexpr int INTEGER = 8;
    static constexpr int PERIOD = 9;
    static constexpr int RECUR = 10;
    static constexpr int TEXT = 11;
    static constexpr int TIME = 12;
    static constexpr int URI = 13;
    static constexpr int UTC_OFFSET = 14;

    virtual ~CICalendarValue();

    // A new value of the same class with the same content; a multi-value clones
    // each element.
    virtual std::unique_ptr<CICalendarValue> clone() const = 0;
    // The type code; a multi-value reports the code of its elements.
    virtual int getType() const = 0;
    // Sets the value from its text (bytes as read, UTF-8 for texts). Never throws
    // except std::bad_alloc.
    virtual void parse(const std::string& text) = 0;
    // Writes the value text. Texts whose class does not escape them (URI,
    // CAL-ADDRESS, unknown types) are written without control characters other
    // than TAB, so that no value can start a line of its own.
    virtual void generate(std::ostream& os) const = 0;

    // A value in its default state of the class the code stands for: date-time
    // for 3 and 4 (reporting DATE-TIME until a date is read into it), duration 5,
    // integer 8, period 9, recurrence 10, text 11, URI 13, UTC offset 14,
    // calendar address 2; a dummy value keeping the code for every other code.
    // Never a multi-value.
    static std::unique_ptr<CICalendarValue> createForType(int type);

    // The value text as generate writes it.
    std::string getText() const;

  protected:
    CICalendarValue() = default;
    CICalendarValue(const CICalendarValue&) = default;
    CICalendarValue& operator=(const CICalendarValue&) = default;
};

}  // namespace iCal
