// Times a user's schedules of a three-month period read from the groupware stand-in served by
// lighttpd over HTTP: 500 schedules, a tenth of them repeating (a fifth of those since 2020
// and up to 2099). Reports the requests made and the time split into the client's own work
// (this process's CPU time) and the rest (the stand-in and the exchanges).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "client/tamber/HvTAPIClient.h"

namespace {

constexpr int SCHEDULES = 500;
constexpr int REPEATING = SCHEDULES / 10;
constexpr int RUNS = 7;
// The inclusive length of the period: 30 + 31 + 30 days.
constexpr int PERIOD_DAYS = 91;
const char* const PERIOD_BEGIN = "20240401";
const char* const PERIOD_END = "20240630";

const char* const PROGRAM = "personal_schedules_bench";

std::string dateText(int offsetDays) {
    // Days past the month's end are rolled over by `normalize`: offset 30 gives April 31, which
    // becomes May 1.
    iCal::CICalendarDateTime date(2024, 4, 1 + offsetDays, 0, 0, 0);
    date.dateOnly = true;
    date.normalize();
    return date.toText();
}

// The seed: users taro and admin; taro's schedules.
std::string seedText() {
    // A fixed seed, so every run of the program serves the same schedules.
    std::mt19937 random(20240401);
    const auto below = [&random](int n) { return static_cast<int>(random() % n); };
    std::ostringstream seed;
    seed << R"({"users":[{"login":"taro","password":"pw","name":"山田 太郎"},)"
         << R"({"login":"admin","password":"pw","name":"管理 花子","admin":true}],)"
         << R"("schedules":[)";
    for (int i = 0; i < SCHEDULES - REPEATING; ++i) {
        // Every tenth one-off schedule ends one to three days after its start; the rest end on the
        // day they start.
        const int start = below(PERIOD_DAYS);
        const int hour = 8 + below(10);
        seed << (i == 0 ? "" : ",") << R"({"entry":"taro","detail":"予定 )" << i
             << R"(","startdate":")" << dateText(start) << R"(","enddate":")"
             << dateText(start + (i % 10 == 0 ? 1 + below(3) : 0)) << R"(","starttime":")" << hour
             << R"(:00","endtime":")" << hour + 1 << R"(:30","place":"会議室 )" << below(9)
             << R"(","memo":"打ち合わせの内容 )" << i << R"("})";
    }
    const char* const kinds[] = {"d", "w", "m", "mw", "y"};
    for (int i = 0; i < REPEATING; ++i) {
        // `substr(0, 1)` writes "mw" as "m"; that kind is told apart by the everyweekday and
        // everyweek fields below.
        const std::string kind = kinds[i % 5];
        // Each decade of i (i / 10 from 0 to 4) holds two i with i % 5 equal to it, such as 0 and
        // 5, or 11 and 16. That makes 10 of the 50 run from 2020, two of each kind.
        const bool decades = i % 5 == i / 10 % 5;
        seed << R"(,{"entry":"taro","detail":"定例 )" << i << R"(","starttime":"09:00",)"
             << R"("endtime":"09:30","repeat":")" << kind.substr(0, 1) << R"(","interval":")"
             << (kind == "d"   ? 1 + below(3)
                 : kind == "w" ? 1 + below(2)
                               : 1)
             << R"(",)";
        if (decades) {
            // Keeps the month and day of an April date below the 28th and puts them in 2020.
            seed << R"("startdate":"2020)" << dateText(below(28)).substr(4)
                 << R"(","enddate":"20991231",)";
        } else {
            // The other repeating schedules start up to 59 days before the period and end 91 to
            // 290 days after its first day.
            seed << R"("startdate":")" << dateText(-below(60)) << R"(","enddate":")"
                 << dateText(PERIOD_DAYS + below(200)) << R"(",)";
        }
        if (kind == "w") {
            seed << R"("everyweekday":")" << (below(2) == 0 ? "1010100" : "0100100") << R"(",)";
        } else if (kind == "mw") {
            seed << R"("everyweekday":"0010000","everyweek":")" << (below(2) == 0 ? "2" : "9")
                 << R"(",)";
        }
        // Each repeating schedule has one deleted date inside the period.
        seed << R"("deleted":[")" << dateText(below(PERIOD_DAYS)) << R"("]})";
    }
    seed << "]}";
    return seed.str();
}

size_t lines(const std::string& path) {
    std::ifstream in(path);
    return static_cast<size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

int main() {
    using QmsyBench::cpuMillis;
    using QmsyBench::fail;
    const QmsyBench::ServedStandin standin(PROGRAM, seedText());
    const std::string& state = standin.stateDir();

    iCal::CICalendarDateTime begin;
    begin.dateOnly = true;
    begin.parse(PERIOD_BEGIN);
    // `end` is copied from `begin` so it keeps `dateOnly` before its own date is parsed.
    iCal::CICalendarDateTime end = begin;
    end.parse(PERIOD_END);

    std::vector<double> walls;
    std::vector<double> cpus;
    size_t requests = 0;
    Qmsy::Entity::HvTSchedules last;
    for (int runNumber = 0; runNumber < RUNS; ++runNumber) {
        Qmsy::API::HvTAPIClient client;
        Qmsy::Entity::HvTUser user;
        user.setLoginId("taro");
        user.setPassword("pw");
        // A true result is treated as a refused login.
        if (client.authenticate(user)) {
            fail(PROGRAM, "login refused");
        }
        // The log is removed before each read, so its line count covers that read only; a missing
        // file is not an error for `remove`.
        std::filesystem::remove(state + "/requests.log");
        Qmsy::Entity::HvTSchedules schedules;
        const double cpuBefore = cpuMillis();
        const auto start = std::chrono::steady_clock::now();
        if (client.getPersonalSchedules(schedules, user, begin, end)) {
            fail(PROGRAM, "the read failed");
        }
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpus.push_back(cpuMillis() - cpuBefore);
        requests = lines(state + "/requests.log");
        // The last run's schedules are kept for the counts printed below.
        last = schedules;
    }

    size_t repeatDates = 0;
    size_t deleteDates = 0;
    for (const auto& [id, record] : last.schedules) {
        repeatDates += record.repeatDates.size();
        deleteDates += record.deleteDates.size();
    }
    const double wall = QmsyBench::median(walls);
    const double cpu = QmsyBench::median(cpus);
    std::printf("schedules read: %zu (repeating %zu), repeat dates %zu, deletion dates %zu\n",
                last.schedules.size(), last.repeatedScheduleIds.size(), repeatDates, deleteDates);
    std::printf("requests per read: %zu\n", requests);
    std::printf(
        "median of %d reads: %.1f ms in all, client %.1f ms (%.1f %%), stand-in and "
        "exchanges %.1f ms\n",
        RUNS, wall, cpu, 100.0 * cpu / wall, wall - cpu);
    return 0;
}
