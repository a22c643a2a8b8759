// The calendar read from iCalendar text; the reading itself is detail::CalendarReader's.
#include <istream>
#include <string>

#include "ical/CICalendar.h"
#include "ical/CICalendarPlainTextValue.h"
#include "ical/CICalendarProperty.h"
#include "ical/CICalendarValue.h"
#include "ical/ExpansionBudget.h"
#include "ical/detail/CalendarReader.h"

namespace iCal {

// Joins one folded content line: `lookAhead` carries an already-read physical line between calls,
// so the caller passes the same string each time, starting empty; a trailing CR is stripped, a
// continuation line beginning with whitespace loses that first byte and is appended, and an empty
// physical line ends the logical line and is dropped; false only when nothing is left to read.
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

bool CICalendar::parse(std::istream& input) {
    detail::WholeCalendarReader reader(*this);
    return read(input, reader, "CICalendar::parse()");
}

// The result comes from the reader, whatever read returns.
CICalendarComponent* CICalendar::parseComponent(std::istream& input,
                                                const std::string& resourceName,
                                                const std::string& entityTag) {
    detail::ResourceReader reader(*this, resourceName, entityTag);
    read(input, reader, "CICalendar::parseComponent()");
    return reader.getResult();
}

// readCut_ is set anew on every read from whether that read's budget was cut.
bool CICalendar::read(std::istream& input, detail::CalendarReader& reader, const char* operation) {
    ExpansionBudget::Scope scope(operation);
    const bool result = reader.read(input);
    readCut_ = scope.budget().isCut();
    return result;
}

// VERSION must be a TEXT value of exactly 2.0 and CALSCALE exactly GREGORIAN; a value of another
// class or type fails, and every other property passes.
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

// Names compare case-sensitively.
bool CICalendar::isFixedProperty(const std::string& name) {
    return name == "VERSION" || name == "CALSCALE" || name == "PRODID";
}

}  // namespace iCal
