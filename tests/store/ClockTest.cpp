/*
 * Checks that Clock's replaceable time source sets "now" both for the process and for SQLite,
 * running SQL through a NotesDAO on a file in the fixture's temporary directory.
 */
#include "store/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tests/store/NotesDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::Clock;
using QmsyTest::NotesDAO;

class ClockTest : public QmsyTest::StoreTest {
  protected:
    std::string databaseLocalTime() {
        const auto statement = dao_.createStatement("SELECT datetime('now','localtime')");
        const auto cursor = dao_.openCursor(*statement);
        // Gives an empty string if the query returns no row.
        return cursor->next() ? cursor->getString(0) : std::string();
    }

    NotesDAO dao_{dir_.file("notes.db")};
};

TEST_F(ClockTest, DatabaseNowFollowsTheReplacedClock) {
    // Times on both sides of a century and with non-zero seconds show that the database copies the
    // replaced clock exactly.
    for (const char* time : {"2014-01-05 10:20:30", "1999-12-31 23:59:59", "2031-07-01 00:00:00"}) {
        setLocalTime(time);
        EXPECT_EQ(time, databaseLocalTime());
    }
}

TEST_F(ClockTest, SystemClockIsUsedUnlessReplaced) {
    Clock::setSource([] { return int64_t{1000}; });
    EXPECT_TRUE(Clock::isReplaced());
    EXPECT_EQ(1000, Clock::nowMillis());
    // An empty function restores the system clock.
    Clock::setSource({});
    EXPECT_FALSE(Clock::isReplaced());

    const int64_t system = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Allows five seconds either way between the two readings; the SQL check below compares whole
    // seconds.
    EXPECT_LE(std::abs(Clock::nowMillis() - system), 5000);
    const auto statement = dao_.createStatement("SELECT CAST(strftime('%s','now') AS INTEGER)");
    const auto cursor = dao_.openCursor(*statement);
    ASSERT_TRUE(cursor->next());
    EXPECT_LE(std::abs(cursor->getInt(0) - system / 1000), 5);
}

}  // namespace
