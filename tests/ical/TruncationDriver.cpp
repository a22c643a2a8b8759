// Removes an instance of a series and all later ones, as a user would, and prints the calendar
// written afterwards, for the comparison with an independent expander.
//
//   ical_truncation_driver FILE UID MOMENT [KEPT STEPS]
//
// FILE is read as a calendar; the instance of the series UID at MOMENT (date-time text, read
// in the zone of the series' start) is removed with every later one, within an expansion
// budget of KEPT instances and STEPS steps when they are given. The first output line is
// "done" or "refused"; the calendar written follows.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"
#include "ical/CICalendarComponentRecur.h"
#include "ical/ExpansionBudget.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::cerr << "usage: " << argv[0] << " FILE UID MOMENT [KEPT STEPS]\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << argv[1] << '\n';
        return 2;
    }
    iCal::CICalendar calendar;
    calendar.parse(file);
    auto* master = dynamic_cast<iCal::CICalendarComponentRecur*>(
        calendar.getComponentByKey(std::string("u:") + argv[2]));
    if (master == nullptr) {
        std::cerr << "no series " << argv[2] << '\n';
        return 1;
    }
    iCal::CICalendarDateTime moment;
    moment.parse(argv[3]);
    moment.timezone = master->getStart().timezone;
    moment.dateOnly = master->getStart().dateOnly;
    auto instance = std::make_shared<iCal::CICalendarComponentExpanded>(master, moment);

    std::optional<iCal::ExpansionBudget::Scope> scope;
    if (argc == 6) {
        scope.emplace("truncation driver",
                      iCal::ExpansionBudget(std::strtoul(argv[4], nullptr, 10),
                                            std::strtoul(argv[5], nullptr, 10)));
    }
    const bool done =
        calendar.removeRecurringInstance(instance, iCal::CICalendar::REMOVE_THIS_AND_LATER);
    std::cout << (done ? "done" : "refused") << '\n';
    calendar.generate(std::cout, false);
    return 0;
}
