// Prints the instances of the events of an iCalendar file within a range, one per line, for the
// comparison with an independent expander.
//
//   ical_instance_driver FILE RANGE_START RANGE_END
//
// Each VEVENT of the file (folded lines allowed, sub-components skipped) is read into a
// calendar's event store, then every stored event is expanded over the half-open range.
// Output lines, sorted: "UID START END STANDS_FOR OWNER", where STANDS_FOR is the date of
// the series that the instance takes the place of and OWNER is "master", "override" or
// "range" (an override with RANGE standing for a date other than its own).
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarVEvent.h"

namespace {

// The unfolded content lines of the stream, without line ends.
std::vector<std::string> contentLines(std::istream& in) {
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back() += line.substr(1);
        } else if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

iCal::CICalendarDateTime readDateTime(const std::string& text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " FILE RANGE_START RANGE_END\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "cannot read " << argv[1] << '\n';
        return 2;
    }
    iCal::CICalendar calendar;
    iCal::CICalendarComponentDB& events = calendar.getComponentDB(iCal::CICalendar::VEVENT_STORE);
    std::unique_ptr<iCal::CICalendarComponent> event;
    int depth = 0;
    for (const std::string& line : contentLines(file)) {
        if (line == "BEGIN:VEVENT") {
            event = iCal::CICalendarVEvent::create(calendar.getCalendarRef());
        } else if (event && line == "END:VEVENT") {
            event->finalise();
            events.addComponent(event);
            event.reset();
        } else if (event && line.compare(0, 6, "BEGIN:") == 0) {
            ++depth;
        } else if (event && line.compare(0, 4, "END:") == 0) {
            --depth;
        } else if (event && depth == 0) {
            iCal::CICalendarProperty property;
            if (!property.parse(line)) {
                std::cerr << "does not read: " << line << '\n';
                return 1;
            }
            event->addProperty(property);
        }
    }

    iCal::CICalendarPeriod range(readDateTime(argv[2]), readDateTime(argv[3]));
    iCal::CICalendarComponentRecur::Instances instances;
    for (const auto& entry : events.getComponents()) {
        static_cast<iCal::CICalendarComponentRecur&>(*entry.second).expandPeriod(range, instances);
    }
    std::vector<std::string> out;
    for (const auto& instance : instances) {
        const iCal::CICalendarComponentRecur& owner = *instance->getOwner();
        std::string standsFor = instance->getInstanceStart().toText();
        std::string kind = "master";
        if (owner.hasRecurrenceId()) {
            kind = "override";
            standsFor = owner.getRecurrenceId().toText();
            if (instance->getInstanceStart().compare(owner.getStart()) != 0) {
                kind = "range";
                standsFor =
                    (instance->getInstanceStart() + (owner.getRecurrenceId() - owner.getStart()))
                        .toText();
            }
        }
        out.push_back(owner.getUID() + " " + instance->getInstanceStart().toText() + " " +
                      instance->getInstanceEnd().toText() + " " + standsFor + " " + kind);
    }
    std::sort(out.begin(), out.end());
    for (const std::string& line : out) {
        std::cout << line << '\n';
    }
    return 0;
}
