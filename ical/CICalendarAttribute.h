// One parameter of an iCalendar content line (TZID, VALUE, CN, ...).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace iCal {

// A name and its values, held as read or given (without quotes, RFC 6868 carets
// decoded). Copies are independent.
class CICalendarAttribute {
  public:
    CICalendarAttribute(const std::string& name, const std::string& value);
    CICalendarAttribute(const CICalendarAttribute&) = default;
    CICalendarAttribute& operator=(const CICalendarAttribute&) = default;
    virtual ~CICalendarAttribute();

    const std::string& getName() const { return name_; }
    const std::vector<std::string>& getValues() const { return values_; }
    // The first value; empty when there is none.
    const std::string& getFirstValue() const;
    void addValue(const std::string& value);

    // "name=" and the values separated by ','. In each value "^" is written "^^",
    // a line end (CR LF, CR or LF) "^n" and '"' "^'" (RFC 6868), so that no value
    // can end the line or the parameter; a value holding ':', ';' or ',' is then
    // written between double quotes.
    void generate(std::ostream& os) const;

    // The inverse of the caret encoding: "^^" gives "^", "^n" LF and "^'" '"'; a
    // caret before any other byte is kept with it.
    static std::string decodeValue(const std::string& value);

  private:
    std::string name_;
    std::vector<std::string> values_;
};

}  // namespace iCal
