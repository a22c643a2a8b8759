// Times the reading of schedule edit pages, small and of 2 MiB: the reply reader alone on
// pages held in memory (one with 50,000 other inputs before the visitor fields, one with
// none of the fields at all), a greedy whole-page expression on the large page for
// comparison, and the whole call against the groupware stand-in served by lighttpd over HTTP.
#include <picojson.h>

#include <boost/regex.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"

namespace {

const char* const PROGRAM = "edit_page_bench";
// 2 MiB, the size of the filler in the large pages and of the second schedule's memo.
constexpr size_t LARGE_BYTES = 2 * 1024 * 1024;
constexpr int PARSE_RUNS = 21;
constexpr int CALL_RUNS = 7;

using Clock = std::chrono::steady_clock;
using Qmsy::Entity::HvTSchUser;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The visit location is written entity-escaped, and every check below expects the escaped text
// "A&amp;B", not "A&B".
const char* const FIELDS =
    "<input value=\"佐藤\" type=\"hidden\" name=\"visit_contact\" data-name=\"佐藤\" />\n"
    "<input value=\"A&amp;B\" type=\"hidden\" name=\"visit_location\" />\n"
    "<input value=\"note\" type=\"hidden\" name=\"visit_note\" />\n";

std::string page(const std::string& filler, bool withFields) {
    return "<!DOCTYPE html><html><body><div id=\"sch-entry\" class=\"entry\"><form>\n" + filler +
           (withFields ? FIELDS : "") + "</form></div></body></html>\n";
}

// `line` repeated up to `bytes`.
std::string filler(const std::string& line, size_t bytes) {
    std::string text;
    // Only whole lines are added and the text never goes over `bytes`; a line longer than `bytes`
    // gives an empty string.
    while (text.size() + line.size() <= bytes) {
        text += line;
    }
    return text;
}

std::string reply(const std::string& html) {
    // `serialize` turns the HTML into an escaped JSON string literal, nested under key "0" with
    // its own "ok" status.
    return R"({"status":"ok","0":{"status":"ok","html":)" + picojson::value(html).serialize() +
           "}}";
}

// Median milliseconds of the reply reader over `body`; checks that it read the fields.
double parseMillis(const std::string& body, bool withFields) {
    std::map<std::string, HvTSchUser> records;
    // The reader fills records already in the map, so the map is given schedule "1" before each
    // parse.
    records["1"].setId("1");
    std::vector<double> times;
    for (int i = 0; i < PARSE_RUNS; ++i) {
        // A fresh response each run, so no run reuses the previous one's state.
        Qmsy::API::HvTAPISchUserAdditionalInfoResponse response;
        response.setSchedules(records);
        const auto start = Clock::now();
        response.parse(body);
        times.push_back(millisSince(start));
        // Without the fields the location must stay empty, which shows the reader neither picked
        // up a wrong input nor failed.
        const std::string expected = withFields ? "A&amp;B" : "";
        if (response.getStatus() != "ok" ||
            response.getSchedules().at("1").getVisitLocation() != expected) {
            QmsyBench::fail(PROGRAM, "the page was not read as expected");
        }
    }
    return QmsyBench::median(times);
}

// One search of a page with a greedy whole-page expression.
void greedy(const char* name, const std::string& html) {
    // Compiled before the timer starts. `mod_s` lets `.` cross newlines, so the leading and
    // trailing `.*` span the whole page.
    const boost::regex pattern(
        ".*<input\\s+value=\"(.*?)\"\\s+type=\"hidden\"\\s+name=\"visit_location\"\\s*/>.*",
        boost::regex::perl | boost::regex::mod_s);
    const auto start = Clock::now();
    // boost::regex throws when a search grows too complex; that is reported as giving up, with the
    // time spent so far.
    try {
        boost::smatch match;
        const bool found = boost::regex_search(html, match, pattern);
        std::printf("  greedy whole-page expression, %s: %.1f ms, %s\n", name, millisSince(start),
                    found ? ("found " + match[1].str()).c_str() : "no match");
    } catch (const std::exception& e) {
        std::printf("  greedy whole-page expression, %s: gave up after %.1f ms (%s)\n", name,
                    millisSince(start), e.what());
    }
}

// Schedule 1 has a short memo and schedule 2 the given one. The seed stores "A&B" raw, and the
// served page is expected to carry it escaped.
std::string seedText(const std::string& memo) {
    return R"({"users":[{"login":"taro","password":"pw","name":"山田 太郎"}],"schedules":[)"
           R"({"id":"1","entry":"taro","startdate":"20240410","visit_location":"A&B",)"
           R"("memo":"short"},)"
           R"({"id":"2","entry":"taro","startdate":"20240410","visit_location":"A&B","memo":)" +
           picojson::value(memo).serialize() + "}]}";
}

}  // namespace

int main() {
    const std::string inputs =
        filler("<input value=\"v\" type=\"text\" name=\"f\" />\n", LARGE_BYTES);
    // The small page has a single filler input before the fields; the large ones have the 2 MiB
    // filler.
    const std::string small = page("<input value=\"v\" type=\"text\" name=\"f\" />\n", true);
    const std::string large = page(inputs, true);
    const std::string missing = page(inputs, false);
    std::printf("reply reader, median of %d:\n", PARSE_RUNS);
    std::printf("  small page (%zu bytes): %.2f ms\n", small.size(),
                parseMillis(reply(small), true));
    std::printf("  2 MiB page, fields after 50,000 inputs (%zu bytes): %.2f ms\n", large.size(),
                parseMillis(reply(large), true));
    std::printf("  2 MiB page without the fields (%zu bytes): %.2f ms\n", missing.size(),
                parseMillis(reply(missing), false));
    greedy("2 MiB page with the fields", large);
    greedy("2 MiB page without them", missing);

    // A 2 MiB memo makes the edit page of schedule 2 large, while schedule 1's page stays small.
    const QmsyBench::ServedStandin standin(PROGRAM,
                                           seedText(filler("メモの本文 \"引用\" ", LARGE_BYTES)));
    std::printf("whole call over HTTP, median of %d:\n", CALL_RUNS);
    for (const char* id : {"1", "2"}) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int i = 0; i < CALL_RUNS; ++i) {
            // A new client and a new login each run, so no connection or session carries over
            // between runs.
            Qmsy::API::HvTAPIClient client;
            Qmsy::Entity::HvTUser user;
            user.setLoginId("taro");
            user.setPassword("pw");
            // A true result is treated as a refused login.
            if (client.authenticate(user)) {
                QmsyBench::fail(PROGRAM, "login refused");
            }
            std::map<std::string, HvTSchUser> records;
            // Only the schedule asked for is in the map, so one page is fetched per call.
            records[id].setId(id);
            const double cpuBefore = QmsyBench::cpuMillis();
            const auto start = Clock::now();
            const auto filled = client.getSchUsersAdditionalData(user, records);
            walls.push_back(millisSince(start));
            cpus.push_back(QmsyBench::cpuMillis() - cpuBefore);
            if (filled.at(id).getVisitLocation() != "A&amp;B") {
                QmsyBench::fail(PROGRAM, "the visit location was not read");
            }
        }
        std::printf("  %s page: %.1f ms in all, client %.1f ms\n",
                    std::string(id) == "1" ? "small" : "2 MiB", QmsyBench::median(walls),
                    QmsyBench::median(cpus));
    }
    return 0;
}
