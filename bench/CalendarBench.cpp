// Times whole calendars through the model: reading a calendar file, writing it, and the
// event instances of one year, each the median of several runs.
//
//   calendar_bench FILE RANGE_START RANGE_END
//
// Prints "read_ms W write_ms X instances_ms Y instances N bytes B".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"

namespace {

constexpr int RUNS = 7;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Work>
double milliseconds(Work&& work) {
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
        .count();
}

iCal::CICalendarDateTime readDateTime(const char* text) {
    iCal::CICalendarDateTime value;
    value.parse(text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE RANGE_START RANGE_END\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const iCal::CICalendarPeriod range(readDateTime(argv[2]), readDateTime(argv[3]));

    std::vector<double> reads;
    std::vector<double> writes;
    std::vector<double> queries;
    std::size_t instances = 0;
    std::size_t bytes = 0;
    for (int run = 0; run < RUNS; ++run) {
        iCal::CICalendar calendar;
        reads.push_back(milliseconds([&] {
            std::istringstream input(text);
            calendar.parse(input);
        }));
        writes.push_back(milliseconds([&] {
            std::ostringstream output;
            calendar.generate(output, false);
            bytes = output.str().size();
        }));
        queries.push_back(milliseconds([&] {
            std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> list;
            calendar.getEventInstances(range, list, false);
            instances = list.size();
        }));
    }
    std::printf("read_ms %.3f write_ms %.3f instances_ms %.3f instances %zu bytes %zu\n",
                median(reads), median(writes), median(queries), instances, bytes);
    return 0;
}
