// Times one page of a user's history: the count and the first page over the current and the
// previous month's log files, each holding 100,000 rows of the user inside the window.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/Clock.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/jrv/src/LogDAO.h"

namespace {

constexpr int32_t USERS_ID = 5;
constexpr int32_t ROWS_PER_FILE = 100000;
// Both files together hold far more than one page of rows.
constexpr int32_t PAGE_SIZE = 50;
constexpr int RUNS = 20;
// The fixed "now" that the clock source returns, from which the seven-day window is counted.
constexpr char NOW[] = "2024-03-03 12:00:00";

// Every row matches the user's history filter (type and level 30 and above, the last seven
// days): two seconds apart, going back from `newest`.
void fill(const std::string& path, const char* newest) {
    {
        // The DAO is opened and dropped in its own scope before the raw connection inserts into
        // the `log` table.
        Qmsy::DB::LogDAO creator;
        creator.open(path);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // A recursive CTE counts i from 1 to ROWS_PER_FILE. Type is 30 + i % 3 * 10 (30, 40 or 50),
    // and level is 30 + i % 4 * 10 (30 to 60), so every row passes the 30 floors. `%%` is a
    // literal `%` for `sqlite3_mprintf`, and `%Q` quotes the newest time.
    char* sql = sqlite3_mprintf(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%d) "
        "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,"
        "update_datetime,process) SELECT 10, %d, 30 + i%%3*10, 30 + i%%4*10, '11000012', "
        "'schedule changed: event ' || i, t, t, 'sync' FROM "
        "(SELECT i, datetime(%Q, '-' || (i*2) || ' seconds') AS t FROM n)",
        ROWS_PER_FILE, USERS_ID, newest);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "seeding %s failed: %s\n", path.c_str(), error);
        std::exit(1);
    }
    sqlite3_free(sql);
    sqlite3_close(db);
}

double millisOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void report(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-28s median %8.1f ms   min %8.1f ms   max %8.1f ms   (%zu runs)\n", name,
                times[times.size() / 2], times.front(), times.back(), times.size());
}

}  // namespace

int main() {
    char root[] = "/tmp/qmsy-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    Qmsy::Service::ServiceManager::setBase(root, "zezoda.did");
    std::tm fields{};
    // `strptime` reads the time as local time, and `tm_isdst` of -1 lets `mktime` decide daylight
    // saving; the seconds are then scaled to milliseconds.
    strptime(NOW, "%Y-%m-%d %H:%M:%S", &fields);
    fields.tm_isdst = -1;
    const int64_t now = static_cast<int64_t>(std::mktime(&fields)) * 1000;
    // Every window the service computes is then counted from NOW, not from the machine's clock.
    Qmsy::DB::Clock::setSource([now] { return now; });

    const std::string user = std::to_string(USERS_ID);
    // The month keys "202403" and "202402" give the current and the previous month's files for the
    // user.
    fill(PathResolver::getTwoPartPath(PathType::USER_LOG_DB, "202403", user),
         "2024-03-03 11:00:00");
    fill(PathResolver::getTwoPartPath(PathType::USER_LOG_DB, "202402", user),
         "2024-02-29 23:00:00");

    Qmsy::Service::LogService& logs = Qmsy::Service::ServiceManager::getInstance().getLogService();
    int32_t count = 0;
    size_t pageRows = 0;
    std::printf("user history over two month files of %d rows each, page size %d\n", ROWS_PER_FILE,
                PAGE_SIZE);
    // The first count and page are timed apart from the loop because they include opening and
    // attaching the files.
    const double firstCount = millisOf([&] { count = logs.countForUser(USERS_ID, 30, 30, -7); });
    const double firstPage =
        millisOf([&] { pageRows = logs.listForUser(USERS_ID, 30, 30, PAGE_SIZE, 0, -7)->size(); });
    std::printf("first request (opens and attaches): count %.1f ms, first page %.1f ms\n",
                firstCount, firstPage);
    std::vector<double> counts;
    std::vector<double> pages;
    for (int run = 0; run < RUNS; ++run) {
        counts.push_back(millisOf([&] { count = logs.countForUser(USERS_ID, 30, 30, -7); }));
        pages.push_back(millisOf(
            [&] { pageRows = logs.listForUser(USERS_ID, 30, 30, PAGE_SIZE, 0, -7)->size(); }));
    }
    std::printf("rows counted: %d, rows on the first page: %zu\n", count, pageRows);
    report("countForUser", counts);
    report("listForUser (first page)", pages);

    std::filesystem::remove_all(root);
    // Exits 0 only if both files' rows were counted (200,000) and the first page was full.
    return count == 2 * ROWS_PER_FILE && pageRows == static_cast<size_t>(PAGE_SIZE) ? 0 : 1;
}
