// Whole calendars read by the model, for the comparison with independent implementations.
//
//   ical_calendar_driver write FILE
//       reads FILE and writes the calendar; exit status 1 when the reader refused it.
//   ical_calendar_driver offsets FILE TZID FIRST_YEAR LAST_YEAR
//       reads FILE, then prints "YYYYMMDDTHH OFFSET DESCRIPTOR" for the local hours 05, 11, 17
//       and 23 of every day of the years, asked of the runtime's date-time in the named zone.
//   ical_calendar_driver instances FILE RANGE_START RANGE_END
//       reads FILE and prints "UID START END" of every event instance of the half-open range
//       (UTC texts for zoned times), in the order of getEventInstances.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "runtime/CalendarTables.h"

namespace {

iCal::CICalendarDateTime readDateTime(const std::string& text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

// A zoned time as UTC text; UTC, floating and date-only values as they are.
std::string utcText(const iCal::CICalendarDateTime& value) {
    if (value.dateOnly || value.timezone.utc || value.timezone.tzid.empty()) {
        return value.toText();
    }
    iCal::CICalendarDateTime utc = value;
    utc.adjustToUtc();
    return utc.toText();
}

int offsets(const std::string& tzid, int firstYear, int lastYear) {
    for (int year = firstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= iCal::getDaysInMonth(month, year); ++day) {
                for (int hour = 5; hour < 24; hour += 6) {
                    iCal::CICalendarDateTime when(year, month, day, hour, 0, 0);
                    when.timezone.tzid = tzid;
                    std::printf("%04d%02d%02dT%02d %d %s\n", year, month, day, hour,
                                when.timezone.getOffsetSeconds(when),
                                when.timezone.getDescriptor(when).c_str());
                }
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " write|offsets|instances FILE ...\n";
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << argv[2] << '\n';
        return 2;
    }
    iCal::CICalendar calendar;
    const bool parsed = calendar.parse(file);
    const std::string command = argv[1];
    if (command == "write") {
        calendar.generate(std::cout, false);
        return parsed ? 0 : 1;
    }
    if (command == "offsets" && argc == 6) {
        return offsets(argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    }
    if (command == "instances" && argc == 5) {
        iCal::CICalendarPeriod range(readDateTime(argv[3]), readDateTime(argv[4]));
        std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> list;
        calendar.getEventInstances(range, list, false);
        for (const auto& instance : list) {
            std::cout << instance->getOwner()->getUID() << ' '
                      << utcText(instance->getInstanceStart()) << ' '
                      << utcText(instance->getInstanceEnd()) << '\n';
        }
        return 0;
    }
    std::cerr << "unknown command or arguments\n";
    return 2;
}
