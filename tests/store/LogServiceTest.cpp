/*
 * Tests LogService end to end through ServiceManager. Rows are written with seedLog or the
 * service's own methods into per-user and system month files, then read back through listForUser,
 * listAll and the counts. Reads cover the current month's file with the calendar month before it
 * attached. The cases check ordering across the two files, the seven-day window taken in local
 * time, paging, and that a file two months back is never read. The fixture pins TZ to JST-9 and
 * restores the caller's setting afterwards.
 */
#include "store/LogService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "tests/store/LogRows.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::Service::LogService;
using Qmsy::Service::ServiceManager;
using QmsyTest::LogRow;
using QmsyTest::messagesOf;
using QmsyTest::OtherConnection;
using QmsyTest::seedLog;
using Strings = std::vector<std::string>;

// Runs in a zone east of UTC, where a window computed in UTC would reach nine hours
// further back than one computed in local time.
class LogServiceTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        // Records whether TZ was set, and its value, so TearDown can restore or unset it. tzset
        // makes the C library take the new zone before the base fixture runs.
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? zone : "";
        hadZone_ = zone != nullptr;
        setenv("TZ", "JST-9", 1);
        tzset();
        StoreTest::SetUp();
    }
    void TearDown() override {
        // The base TearDown runs while the test zone is still in effect, the reverse order of
        // SetUp.
        StoreTest::TearDown();
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The month's file of a users id ("system" for 0).
    static std::string fileOf(const std::string& month, int32_t usersId) {
        // getPartPath also creates the month directory; the file name is the user id, or "system"
        // for 0.
        return PathResolver::getPartPath(PathType::LOG_MONTH_DIR, month) + "/" +
               (usersId == 0 ? std::string("system") : std::to_string(usersId));
    }

    LogService& service() { return ServiceManager::getInstance().getLogService(); }

    // Every page of `pageSize` rows of the user's history, joined.
    Strings pagedHistory(int32_t usersId, int32_t pageSize) {
        Strings joined;
        // Pages are requested with offset pageSize*(page-1) until one comes back empty, and no
        // page may exceed the size.
        for (int32_t page = 1;; ++page) {
            const auto rows =
                service().listForUser(usersId, 30, 30, pageSize, pageSize * (page - 1), -7);
            if (rows->empty()) {
                return joined;
            }
            EXPECT_LE(rows->size(), static_cast<size_t>(pageSize));
            for (const std::string& message : messagesOf(*rows)) {
                joined.push_back(message);
            }
        }
    }

    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(LogServiceTest, UserHistoryOverBothMonthsNewestFirst) {
    setLocalTime("2024-03-03 12:00:00");  // the window starts after 2024-02-25 12:00:00
    seedLog(fileOf("202403", 5), {
                                     {5, 30, 30, "2024-03-01 00:00:00", "tie, current file, id 1"},
                                     {5, 30, 40, "2024-03-03 11:00:00", "newest"},
                                     {5, 20, 50, "2024-03-02 09:00:00", "type too low"},
                                     {5, 40, 20, "2024-03-02 09:00:00", "level too low"},
                                     {6, 30, 30, "2024-03-02 09:00:00", "other user"},
                                     {5, 30, 30, "2024-03-02 09:00:00", "second"},
                                 });
    seedLog(fileOf("202402", 5), {
                                     {5, 30, 30, "2024-02-28 20:00:00", "same time, id 1"},
                                     {5, 30, 30, "2024-03-01 00:00:00", "tie, previous file, id 2"},
                                     {5, 30, 30, "2024-02-28 20:00:00", "same time, id 3"},
                                     {5, 30, 30, "2024-02-25 12:00:01", "just inside"},
                                     {5, 30, 30, "2024-02-25 12:00:00", "on the bound"},
                                     {5, 30, 30, "2024-02-25 05:00:00", "inside only in UTC"},
                                 });
    seedLog(fileOf("202401", 5), {{5, 30, 30, "2024-03-02 10:00:00", "two months back"}});

    // Excluded rows: type 20 or level 20 (the minimum is 30), user 6, and the row on the bound.
    // Also excluded is 05:00 on 02-25, which a UTC window (from 03:00) would keep, and the
    // unattached 202401 file. Equal times go by descending id across files too, so id 2 of the
    // previous file precedes id 1 of the current one.
    const Strings expected{
        "newest",
        "second",
        "tie, previous file, id 2",
        "tie, current file, id 1",
        "same time, id 3",
        "same time, id 1",
        "just inside",
    };
    EXPECT_EQ(expected, messagesOf(*service().listForUser(5, 30, 30, 0, 0, -7)));
    EXPECT_EQ(7, service().countForUser(5, 30, 30, -7));
    for (const int32_t pageSize : {1, 2, 3, 7, 50}) {
        // Every page size, including ones that split ties and the file boundary, joins back to the
        // same order.
        EXPECT_EQ(expected, pagedHistory(5, pageSize)) << "page size " << pageSize;
    }
    // Limit 2 at offset 3 returns the fourth and fifth rows of the expected list.
    EXPECT_EQ((Strings{"tie, current file, id 1", "same time, id 3"}),
              messagesOf(*service().listForUser(5, 30, 30, 2, 3, -7)));
}

TEST_F(LogServiceTest, AllUsersHistoryReadsOnlyTheSystemFiles) {
    setLocalTime("2024-03-03 12:00:00");
    seedLog(fileOf("202403", 0), {
                                     {5, 20, 30, "2024-03-02 10:00:00", "current 1"},
                                     {0, 30, 50, "2024-03-02 11:00:00", "current 2"},
                                     {5, 10, 60, "2024-03-02 12:00:00", "type too low"},
                                 });
    seedLog(fileOf("202402", 0), {
                                     {7, 20, 30, "2024-02-28 10:00:00", "previous 1"},
                                     {7, 20, 40, "2024-02-29 10:00:00", "previous 2"},
                                     {7, 20, 20, "2024-02-29 11:00:00", "level too low"},
                                 });
    seedLog(fileOf("202403", 5), {{5, 30, 30, "2024-03-02 13:00:00", "user file"}});

    // Both files hold two matching rows each: the count must not merge the equal counts.
    EXPECT_EQ(4, service().countAll(20, 30, -7));
    // Only system files are read: "user file" from user 5's file matches the bounds but is absent.
    // The user-0 row "current 2" is included.
    EXPECT_EQ((Strings{"current 2", "current 1", "previous 2", "previous 1"}),
              messagesOf(*service().listAll(20, 30, 0, 0, -7)));
    // Limit 1 at offset 2 skips current 2 and current 1 and returns the third row.
    EXPECT_EQ((Strings{"previous 2"}), messagesOf(*service().listAll(20, 30, 1, 2, -7)));

    // A user's files hold the same number of rows in both months too.
    seedLog(fileOf("202402", 5), {{5, 30, 30, "2024-02-29 13:00:00", "user, previous"}});
    // Each of user 5's two files holds one match, so the total is 2.
    EXPECT_EQ(2, service().countForUser(5, 30, 30, -7));
    EXPECT_EQ(2u, service().listForUser(5, 30, 30, 0, 0, -7)->size());
}

// A clock setting and the month file names expected for it: current, the one before, and one two
// months back that must stay unread.
struct MonthCase {
    const char* name;
    const char* now;
    const char* current;
    const char* previous;
    const char* older;
};

std::ostream& operator<<(std::ostream& out, const MonthCase& c) {
    return out << c.name;
}

class LogServiceMonthTest : public LogServiceTest,
                            public ::testing::WithParamInterface<MonthCase> {};

TEST_P(LogServiceMonthTest, AttachesTheCalendarMonthBefore) {
    const MonthCase& c = GetParam();
    setLocalTime(c.now);
    // Rows dated 2000-01-01 lie far outside a seven-day window, hence the -10000 window below.
    seedLog(fileOf(c.previous, 5), {{5, 30, 30, "2000-01-01 00:00:00", "previous"}});
    seedLog(fileOf(c.older, 5), {{5, 30, 30, "2000-01-01 00:00:00", "older"}});

    // Writing creates the current month's file. Reading shows it and the previous month's row but
    // not the older one, also in the January case, whose previous month is in the year before.
    service().info("1100", "current", 30, 5);
    EXPECT_EQ((Strings{"current", "previous"}),
              messagesOf(*service().listForUser(5, 30, 30, 0, 0, -10000)));
    EXPECT_TRUE(std::filesystem::exists(fileOf(c.current, 5)));
}

// The name field becomes the test-name suffix and is what operator<< prints.
INSTANTIATE_TEST_SUITE_P(
    Months, LogServiceMonthTest,
    ::testing::Values(MonthCase{"March31", "2024-03-31 12:00:00", "202403", "202402", "202401"},
                      MonthCase{"January15", "2024-01-15 12:00:00", "202401", "202312", "202311"},
                      MonthCase{"December1", "2023-12-01 00:00:00", "202312", "202311", "202310"}),
    [](const ::testing::TestParamInfo<MonthCase>& info) { return std::string(info.param.name); });

TEST_F(LogServiceTest, WarnForNoUserGoesToTheSystemFile) {
    setLocalTime("2024-03-03 12:00:00");
    // User id 0 routes the row to the month's system file.
    service().warn("11000012", "schedule changed", 30, 0, 77, "file.cpp", "function");

    OtherConnection other(fileOf("202403", 0));
    EXPECT_EQ(1, other.integer(
                     "SELECT count(*) FROM log WHERE id=1 AND status=10 AND user_id IS NULL AND "
                     "type=30 AND level=40 AND code='11000012' AND message='schedule changed' "
                     "AND process='zezoda.did' AND line IS NULL AND file IS NULL AND "
                     "function IS NULL AND version_no=1 AND "
                     "update_datetime='2024-03-03 12:00:00'"));
    // countAll with bounds 0 includes the row that has no user.
    EXPECT_EQ(1, service().countAll(0, 0, -7));
    EXPECT_EQ(0, service().countForUser(0, 0, 0, -7));  // the rows of no user are NULL
}

TEST_F(LogServiceTest, LevelsOfTheWrappers) {
    setLocalTime("2024-03-03 12:00:00");
    service().trace("c", "trace", 1, 5);
    service().debug("c", "debug", 1, 5);
    service().info("c", "info", 1, 5);
    service().warn("c", "warn", 1, 5);
    service().error("c", "error", 1, 5);
    service().fatal("c", "fatal", 1, 5);
    service().write(35, "c", "write", 1, 5);
    // Each wrapper stores its own fixed level, from 10 for trace to 60 for fatal, while write
    // takes the level as its first argument.
    const auto rows = service().listForUser(5, 0, 0, 0, 0, -7);
    std::vector<std::pair<std::string, int32_t>> levels;
    for (const auto& row : *rows) {
        levels.emplace_back(row.getMessage(), row.getLevel());
    }
    // Equal times: newest id first.
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{{"write", 35},
                                                            {"fatal", 60},
                                                            {"error", 50},
                                                            {"warn", 40},
                                                            {"info", 30},
                                                            {"debug", 20},
                                                            {"trace", 10}}),
              levels);
}

TEST_F(LogServiceTest, ProcessIsNullWithoutAProcessName) {
    // An empty process name given to setBase makes the stored process NULL.
    ServiceManager::setBase(dir_.path(), "");
    setLocalTime("2024-03-03 12:00:00");
    service().info("c", "m", 30, 5);
    OtherConnection other(fileOf("202403", 5));
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM log WHERE process IS NULL"));
}

TEST_F(LogServiceTest, FirstCountCreatesThisMonthAndReadsThePreviousOne) {
    setLocalTime("2024-03-01 08:00:00");
    const std::string previousDir = dir_.path() + "/qmsy/data/log/202402";
    // The first count creates this month's file for the user and the previous month's directory,
    // but no previous-month file where none existed.
    EXPECT_EQ(0, service().countForUser(5, 30, 30, -7));
    EXPECT_TRUE(std::filesystem::is_directory(previousDir));
    EXPECT_FALSE(std::filesystem::exists(previousDir + "/5"));
    EXPECT_NE("", QmsyTest::schemaOf(dir_.path() + "/qmsy/data/log/202403/5"));

    // Another user's previous month with rows: counted on that user's first call.
    seedLog(fileOf("202402", 6), {{6, 30, 30, "2024-02-28 10:00:00", "a"}});
    // User 6's first call attaches the seeded February file and counts its row.
    EXPECT_EQ(1, service().countForUser(6, 30, 30, -7));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/qmsy/data/log/202403/6"));
}

TEST_F(LogServiceTest, WritesFollowTheMonthAndTheUser) {
    // One second before and after midnight at month end, each write goes to the file named by the
    // clock at that moment, one file per user.
    setLocalTime("2024-03-31 23:59:59");
    service().info("c", "march", 30, 5);
    service().info("c", "march, user 7", 30, 7);
    service().info("c", "march again", 30, 5);
    setLocalTime("2024-04-01 00:00:01");
    service().info("c", "april", 30, 5);

    EXPECT_EQ(2, OtherConnection(fileOf("202403", 5)).integer("SELECT count(*) FROM log"));
    EXPECT_EQ(1, OtherConnection(fileOf("202403", 7)).integer("SELECT count(*) FROM log"));
    EXPECT_EQ(1, OtherConnection(fileOf("202404", 5)).integer("SELECT count(*) FROM log"));
    // The list made in April still reaches March's rows through the attached previous month.
    EXPECT_EQ((Strings{"april", "march again", "march"}),
              messagesOf(*service().listForUser(5, 0, 0, 0, 0, -7)));
}

TEST_F(LogServiceTest, WriteNeverWaitsOnLastMonthsFile) {
    setLocalTime("2024-03-03 12:00:00");
    seedLog(fileOf("202402", 5), {{5, 30, 30, "2024-02-29 10:00:00", "february"}});
    EXPECT_EQ(1, service().countForUser(5, 30, 30, -7));  // attaches last month's file

    // The synchronisation program holds last month's file for writing.
    QmsyTest::SqliteChild other(fileOf("202402", 5));
    // The child holds a write lock on February's file.
    other.run("BEGIN IMMEDIATE;");
    // With no retries allowed, any wait on that lock would fail the write. Zero pauses and the
    // stored row show that writing to March never touched February.
    setMaxRetries(0);
    service().info("c", "march", 30, 5);
    EXPECT_EQ(0, pauses());
    EXPECT_EQ(1, OtherConnection(fileOf("202403", 5)).integer("SELECT count(*) FROM log"));
    other.run("COMMIT;");
    // Once the lock is released, reading joins both months again.
    EXPECT_EQ((Strings{"march", "february"}),
              messagesOf(*service().listForUser(5, 30, 30, 0, 0, -7)));
    EXPECT_EQ(0, other.finish());
}

}  // namespace
