#include "tests/store/StoreFixture.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "store/Clock.h"
#include "store/RetryRule.h"
#include "store/ServiceManager.h"
#include "tests/support/ChildProcess.h"

namespace QmsyTest {

void StoreTest::SetUp() {
    Qmsy::Service::ServiceManager::setBase(dir_.path(), "zezoda.did");
    setMaxRetries(sqlitepp::RetryRule::DEFAULT_MAX_RETRIES);
}

void StoreTest::TearDown() {
    sqlitepp::RetryRule::reset();
    Qmsy::DB::Clock::setSource({});
}

void StoreTest::setMaxRetries(int32_t maxRetries) {
    sqlitepp::RetryRule::configure(maxRetries, [this](int32_t retry) {
        ++pauses_;
        if (pauseAction_) {
            pauseAction_(retry);
        }
    });
}

void StoreTest::setLocalTime(const std::string& localTime) {
    std::tm fields{};
    if (sscanf(localTime.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
               &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6) {
        throw std::invalid_argument(localTime);
    }
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = -1;
    const int64_t millis = static_cast<int64_t>(std::mktime(&fields)) * 1000;
    Qmsy::DB::Clock::setSource([millis] { return millis; });
}

OtherConnection::OtherConnection(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
}

OtherConnection::~OtherConnection() {
    sqlite3_close(db_);
}

void OtherConnection::exec(const std::string& sql) {
    EXPECT_EQ(SQLITE_OK, tryExec(sql)) << sql << ": " << sqlite3_errmsg(db_);
}

int OtherConnection::tryExec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string OtherConnection::text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    } else if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return result;
}

SqliteChild::SqliteChild(const std::string& path) {
    const PipedChild child = startPipedChild({"sqlite3", "-bail", path});
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
}

SqliteChild::~SqliteChild() {
    if (pid_ > 0) {
        finish();
    }
}

void SqliteChild::run(const std::string& sql) {
    const std::string text = sql + "\nSELECT 'ready';\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("write to sqlite3 failed");
    }
    std::string answer;
    char c = 0;
    while (answer.find("ready\n") == std::string::npos && read(output_, &c, 1) == 1) {
        answer += c;
    }
    if (answer.find("ready\n") == std::string::npos) {
        throw std::runtime_error("sqlite3 ended early: " + answer);
    }
}

int SqliteChild::finish() {
    close(input_);
    close(output_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::string schemaOf(const std::string& path) {
    const std::string command = "sqlite3 '" + path + "' .schema";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::string();
    }
    std::string out;
    char buffer[256];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

}  // namespace QmsyTest
