// Times whole calendars through the model: reading a calendar file, writing it, and the
// event instances of a range, each the median of several runs, beside the first run of the
// process (cold: nothing cached, as when the console or the synchronisation program starts
// for one request).
//
//   calendar_bench FILE RANGE_START RANGE_END [RUNS]
//
// Prints "read_ms W write_ms X instances_ms Y instances N bytes B cold_read_ms W0
// cold_write_ms X0 cold_instances_ms Y0 read_cut R query_cut Q max_rss_kb K": the medians,
// the first run's times, whether the reading and the query of the first run were cut by
// their budget (1) or whole (0), and the process's peak resident memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.h"
#include "ical/CICalendarComponentExpanded.h"

namespace {

constexpr int DEFAULT_RUNS = 7;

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

// The peak resident memory of this program (VmHWM: unlike getrusage's figure, it does not
// carry over the peak of the process that started the program).
long maxResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s FILE RANGE_START RANGE_END [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc == 5 ? std::max(1, std::atoi(argv[4])) : DEFAULT_RUNS;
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
    bool readCut = false;
    bool queryCut = false;
    for (int run = 0; run < runs; ++run) {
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
        bool whole = true;
        queries.push_back(milliseconds([&] {
            std::vector<std::shared_ptr<iCal::CICalendarComponentExpanded>> list;
            whole = calendar.getEventInstances(range, list, false);
            instances = list.size();
        }));
        if (run == 0) {
            readCut = calendar.isReadCut();
            queryCut = !whole;
        }
    }
    std::printf(
        "read_ms %.3f write_ms %.3f instances_ms %.3f instances %zu bytes %zu cold_read_ms %.3f "
        "cold_write_ms %.3f cold_instances_ms %.3f read_cut %d query_cut %d max_rss_kb %ld\n",
        median(reads), median(writes), median(queries), instances, bytes, reads.front(),
        writes.front(), queries.front(), readCut ? 1 : 0, queryCut ? 1 : 0, maxResidentKilobytes());
    return 0;
}
