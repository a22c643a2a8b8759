/*
 * Tests SqliteCursor over a notes table reached through a test DAO on a file in the fixture's
 * temporary directory. It covers stepping rows and reading columns, errors for columns outside the
 * result, and how a failing step is reported.
 */
#include "store/SqliteCursor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/SqliteException.h"
#include "tests/store/NotesDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using QmsyTest::NotesDAO;
using sqlitepp::QueryException;

class SqliteCursorTest : public QmsyTest::StoreTest {
  protected:
    NotesDAO dao_{dir_.file("notes.db")};
};

TEST_F(SqliteCursorTest, StepsThroughTheRowsAndReadsColumns) {
    dao_.insert("first");
    // An explicit id 7 with a NULL body; reading that NULL as text gives an empty string.
    dao_.executeStatement("INSERT INTO notes(id, body) VALUES(7, NULL)");
    const auto statement = dao_.createStatement("SELECT id, body FROM notes ORDER BY id");
    const auto cursor = dao_.openCursor(*statement);
    EXPECT_EQ(2, cursor->getColumnCount());

    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(1, cursor->getInt(0));
    EXPECT_EQ("first", cursor->getString(1));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(7, cursor->getInt(0));
    EXPECT_EQ("", cursor->getString(1));
    // isEnd turns true only after a next() that found no row, and getRowCount then reports the two
    // rows read.
    EXPECT_FALSE(cursor->isEnd());
    EXPECT_FALSE(cursor->next());
    EXPECT_TRUE(cursor->isEnd());
    EXPECT_EQ(2, cursor->getRowCount());
}

TEST_F(SqliteCursorTest, ColumnOutsideTheResultRaisesCode25) {
    dao_.insert("x");
    const auto statement = dao_.createStatement("SELECT id, body FROM notes");
    const auto cursor = dao_.openCursor(*statement);
    ASSERT_TRUE(cursor->next());
    // The column just past the end and a negative column both raise QueryException with
    // SQLITE_RANGE, and its text names the getter called.
    const struct {
        bool text;
        int column;
        const char* message;
    } cases[] = {
        {false, 2, "getInt"},
        {false, -1, "getInt"},
        {true, 2, "getString"},
        {true, -1, "getString"},
    };
    for (const auto& c : cases) {
        try {
            if (c.text) {
                cursor->getString(c.column);
            } else {
                cursor->getInt(c.column);
            }
            ADD_FAILURE() << c.message << " " << c.column;
        } catch (const QueryException& e) {
            EXPECT_EQ(c.message, std::string(e.what()));
            EXPECT_EQ(SQLITE_RANGE, e.code());
        }
    }
}

TEST_F(SqliteCursorTest, StepFailureNamesTheCursor) {
    // The absolute value of the smallest 64-bit integer doesn't fit, so SQLite fails while
    // stepping, not while preparing.
    const auto statement =
        dao_.createStatement("SELECT CAST(abs(-9223372036854775807 - 1) AS INTEGER)");
    const auto cursor = dao_.openCursor(*statement);
    try {
        cursor->next();
        FAIL() << "integer overflow not reported";
    } catch (const QueryException& e) {
        EXPECT_EQ("SqliteCursor::checkResult() : integer overflow", std::string(e.what()));
        EXPECT_EQ(SQLITE_ERROR, e.code());
    }
    // No retry pauses: the error isn't treated as a busy database and is raised at once.
    EXPECT_EQ(0, pauses());
}

}  // namespace
