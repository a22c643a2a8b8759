// Times the expansion of recurrence rules: the rules of a file (lines "DTSTART<TAB>RRULE<TAB>
// START<TAB>END"), each read and expanded afresh, and one FREQ=SECONDLY rule over a day.
// Prints the medians in milliseconds and the number of instances.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.h"

namespace {

// Fifteen runs per measurement; with an odd count the median is the single middle time, index 7
// after sorting, with no averaging.
constexpr int RUNS = 15;

// One line of the rules file, kept as unparsed text: the first instance, the rule, and the two
// ends of the range to expand over.
struct RuleCase {
    std::string start;
    std::string rule;
    std::string from;
    std::string to;
};

iCal::CICalendarDateTime at(const std::string& text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

// Parses each rule and its date-times inside the loop, so the time measured covers parsing as well
// as expansion. It returns the total instance count over all cases, which comes out the same on
// every run.
std::size_t expandAll(const std::vector<RuleCase>& cases) {
    std::size_t instances = 0;
    for (const RuleCase& c : cases) {
        iCal::CICalendarRecurrence rule;
        rule.parse(c.rule);
        iCal::CICalendarPeriod range;
        range.start = at(c.from);
        range.end = at(c.to);
        // A fresh vector per case, so each case adds only its own instances.
        std::vector<iCal::CICalendarDateTime> items;
        rule.expand(at(c.start), range, items);
        instances += items.size();
    }
    return instances;
}

// Runs `work` RUNS times and leaves the last run's result in `result`. It returns the middle of
// the sorted times, for example times[7] of 15.
template <typename Work>
double medianMilliseconds(Work work, std::size_t& result) {
    std::vector<double> times;
    for (int run = 0; run < RUNS; ++run) {
        const auto began = std::chrono::steady_clock::now();
        result = work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RULES_FILE\n", argv[0]);
        return 2;
    }
    std::vector<RuleCase> cases;
    std::ifstream in(argv[1]);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        RuleCase c;
        // A line with fewer than four tab-separated fields is skipped. Text after a fourth tab is
        // ignored.
        if (std::getline(fields, c.start, '\t') && std::getline(fields, c.rule, '\t') &&
            std::getline(fields, c.from, '\t') && std::getline(fields, c.to, '\t')) {
            cases.push_back(c);
        }
    }
    std::size_t instances = 0;
    const double rules = medianMilliseconds([&cases]() { return expandAll(cases); }, instances);
    std::printf("rules %zu instances %zu median_ms %.3f\n", cases.size(), instances, rules);

    // A single rule, so this times the expansion of one rule giving one instance a second over 24
    // hours.
    const std::vector<RuleCase> secondly = {
        {"20240101T000000", "FREQ=SECONDLY", "20240101T000000", "20240102T000000"}};
    // `instances` is reused and from here holds the per-second rule's count.
    const double day = medianMilliseconds([&secondly]() { return expandAll(secondly); }, instances);
    std::printf("secondly_day instances %zu median_ms %.3f\n", instances, day);
    return 0;
}
