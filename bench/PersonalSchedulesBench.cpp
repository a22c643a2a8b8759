// Times a user's schedules of a three-month period read from the groupware stand-in served by
// lighttpd over HTTP: 500 schedules, a tenth of them repeating (a fifth of those since 2020
// and up to 2099). Reports the requests made and the time split into the client's own work
// (this process's CPU time) and the rest (the stand-in and the exchanges).
#include <sys/resource.h>
#include <unistd.h>

#include <picojson.h>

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

#include "client/tamber/HvTAPIClient.h"
#include "store/ServiceManager.h"

namespace {

constexpr int SCHEDULES = 500;
constexpr int REPEATING = SCHEDULES / 10;
constexpr int RUNS = 7;
constexpr int PERIOD_DAYS = 91;
const char* const PERIOD_BEGIN = "20240401";
const char* const PERIOD_END = "20240630";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "personal_schedules_bench: %s\n", what.c_str());
    std::exit(1);
}

// Runs a shell command and returns its standard output; fails on a non-zero exit.
std::string run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        fail("cannot run " + command);
    }
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        fail("failed: " + command);
    }
    return output;
}

std::string dateText(int offsetDays) {
    iCal::CICalendarDateTime date(2024, 4, 1 + offsetDays, 0, 0, 0);
    date.dateOnly = true;
    date.normalize();
    return date.toText();
}

// The seed: users taro and admin; taro's schedules.
std::string seedText() {
    std::mt19937 random(20240401);
    const auto below = [&random](int n) { return static_cast<int>(random() % n); };
    std::ostringstream seed;
    seed << R"({"users":[{"login":"taro","password":"pw","name":"山田 太郎"},)"
         << R"({"login":"admin","password":"pw","name":"管理 花子","admin":true}],)"
         << R"("schedules":[)";
    for (int i = 0; i < SCHEDULES - REPEATING; ++i) {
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
        const std::string kind = kinds[i % 5];
        const bool decades = i % 5 == i / 10 % 5;
        seed << R"(,{"entry":"taro","detail":"定例 )" << i << R"(","starttime":"09:00",)"
             << R"("endtime":"09:30","repeat":")" << kind.substr(0, 1) << R"(","interval":")"
             << (kind == "d"   ? 1 + below(3)
                 : kind == "w" ? 1 + below(2)
                               : 1)
             << R"(",)";
        if (decades) {
            seed << R"("startdate":"2020)" << dateText(below(28)).substr(4)
                 << R"(","enddate":"20991231",)";
        } else {
            seed << R"("startdate":")" << dateText(-below(60)) << R"(","enddate":")"
                 << dateText(PERIOD_DAYS + below(200)) << R"(",)";
        }
        if (kind == "w") {
            seed << R"("everyweekday":")" << (below(2) == 0 ? "1010100" : "0100100") << R"(",)";
        } else if (kind == "mw") {
            seed << R"("everyweekday":"0010000","everyweek":")" << (below(2) == 0 ? "2" : "9")
                 << R"(",)";
        }
        seed << R"("deleted":[")" << dateText(below(PERIOD_DAYS)) << R"("]})";
    }
    seed << "]}";
    return seed.str();
}

double cpuMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto millis = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return millis(usage.ru_utime) + millis(usage.ru_stime);
}

size_t lines(const std::string& path) {
    std::ifstream in(path);
    return static_cast<size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    char pattern[] = "/tmp/qmsy-schedules-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        fail("no temporary directory");
    }
    const std::string root = pattern;
    const std::string python = QMSY_PYTHON;
    const std::string standin = QMSY_STANDIN_DIR;
    Qmsy::Service::ServiceManager::setBase(root, "bench");
    std::ofstream(root + "/seed.json") << seedText();
    run(python + " " + standin + "/seed.py init --root " + root + " --seed " + root +
        "/seed.json > /dev/null");
    const std::string state = root + "/data/standin";
    picojson::value server;
    const std::string started = run(python + " " + standin + "/serve.py start --dir " + state +
                                    " --work " + root + "/srv --daemon");
    if (!picojson::parse(server, started).empty() || !server.is<picojson::object>()) {
        fail("serve.py printed " + started);
    }
    const int port = static_cast<int>(server.get<picojson::object>().at("port").get<double>());
    std::filesystem::create_directories(root + "/qmsy/bin");
    std::ofstream(root + "/qmsy/bin/qmsy.ini")
        << "[SETTINGS]\nHOST_URI=http://127.0.0.1:" << port << "\n";

    iCal::CICalendarDateTime begin;
    begin.dateOnly = true;
    begin.parse(PERIOD_BEGIN);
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
        if (client.authenticate(user)) {
            fail("login refused");
        }
        std::filesystem::remove(state + "/requests.log");
        Qmsy::Entity::HvTSchedules schedules;
        const double cpuBefore = cpuMillis();
        const auto start = std::chrono::steady_clock::now();
        if (client.getPersonalSchedules(schedules, user, begin, end)) {
            fail("the read failed");
        }
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpus.push_back(cpuMillis() - cpuBefore);
        requests = lines(state + "/requests.log");
        last = schedules;
    }
    run(python + " " + standin + "/serve.py stop --work " + root + "/srv > /dev/null");
    std::filesystem::remove_all(root);

    size_t repeatDates = 0;
    size_t deleteDates = 0;
    for (const auto& [id, record] : last.schedules) {
        repeatDates += record.repeatDates.size();
        deleteDates += record.deleteDates.size();
    }
    const double wall = median(walls);
    const double cpu = median(cpus);
    std::printf("schedules read: %zu (repeating %zu), repeat dates %zu, deletion dates %zu\n",
                last.schedules.size(), last.repeatedScheduleIds.size(), repeatDates, deleteDates);
    std::printf("requests per read: %zu\n", requests);
    std::printf(
        "median of %d reads: %.1f ms in all, client %.1f ms (%.1f %%), stand-in and "
        "exchanges %.1f ms\n",
        RUNS, wall, cpu, 100.0 * cpu / wall, wall - cpu);
    return 0;
}
