// Prints the model's expansion of a recurrence rule, one instance per line, for the
// comparison with independent expanders.
//
//   ical_recurrence_driver DTSTART RRULE RANGE_START RANGE_END
//   ical_recurrence_driver --batch   (lines "ID<TAB>DTSTART<TAB>RRULE<TAB>START<TAB>END" on
//                                     standard input; each case answers "#ID" and its lines)
//
// Date-times are iCalendar texts: "yyyymmdd" for a date, "yyyymmddThhmmss" floating,
// a final "Z" for UTC. The range is half-open. A cut answer ends with the line "!cut".
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.h"

namespace {

iCal::CICalendarDateTime readDateTime(const std::string& text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

void expandOne(const std::string& start, const std::string& rule, const std::string& from,
               const std::string& to, std::ostream& out) {
    iCal::CICalendarRecurrence recurrence;
    recurrence.parse(rule);
    iCal::CICalendarPeriod range;
    range.start = readDateTime(from);
    range.end = readDateTime(to);
    std::vector<iCal::CICalendarDateTime> instances;
    const bool whole = recurrence.expand(readDateTime(start), range, instances);
    for (const iCal::CICalendarDateTime& instance : instances) {
        out << instance.toText() << '\n';
    }
    if (!whole) {
        out << "!cut\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5) {
        expandOne(argv[1], argv[2], argv[3], argv[4], std::cout);
        return 0;
    }
    if (argc != 2 || std::string(argv[1]) != "--batch") {
        std::cerr << "usage: " << argv[0] << " DTSTART RRULE RANGE_START RANGE_END | --batch\n";
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string id, start, rule, from, to;
        if (!std::getline(fields, id, '\t') || !std::getline(fields, start, '\t') ||
            !std::getline(fields, rule, '\t') || !std::getline(fields, from, '\t') ||
            !std::getline(fields, to, '\t')) {
            std::cerr << "bad case line: " << line << '\n';
            return 2;
        }
        std::cout << '#' << id << '\n';
        expandOne(start, rule, from, to, std::cout);
    }
    return 0;
}
