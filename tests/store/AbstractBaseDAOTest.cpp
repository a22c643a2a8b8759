#include "store/jrv/src/AbstractBaseDAO.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/NotesDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using QmsyTest::NotesDAO;
using QmsyTest::OtherConnection;
using sqlitepp::ConnectionException;
using sqlitepp::QueryException;

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

class AbstractBaseDAOTest : public QmsyTest::StoreTest {
  protected:
    std::string path(const std::string& name = "notes.db") const { return dir_.file(name); }
};

TEST_F(AbstractBaseDAOTest, OpensNothingBeforeFirstUseAndThenCreatesTheTable) {
    NotesDAO dao(path());
    EXPECT_FALSE(fileExists(path()));
    EXPECT_FALSE(dao.isTableChecked());

    dao.getConnection();
    EXPECT_TRUE(dao.isTableChecked());
    EXPECT_EQ(std::string(NotesDAO::CREATE_SQL) + ";\n", QmsyTest::schemaOf(path()));
}

TEST_F(AbstractBaseDAOTest, OpenWithEmptyOrSamePathChangesNothing) {
    NotesDAO dao;
    dao.open("");
    EXPECT_EQ("", dao.getDbPath());

    dao.open(path());
    dao.insert("kept");
    {
        OtherConnection other(path());
        other.exec("DROP TABLE notes");
    }
    // Neither reopens nor checks the table again.
    dao.open(path());
    dao.open("");
    EXPECT_EQ(path(), dao.getDbPath());
    EXPECT_FALSE(dao.tableExists("notes"));
}

TEST_F(AbstractBaseDAOTest, ExistingTableIsKeptWhateverItsColumns) {
    {
        OtherConnection other(path());
        other.exec("CREATE TABLE notes (other TEXT, columns INTEGER)");
        other.exec("INSERT INTO notes VALUES('x', 1)");
    }
    const std::string before = QmsyTest::schemaOf(path());
    NotesDAO dao;
    dao.open(path());
    EXPECT_TRUE(dao.isTableChecked());
    EXPECT_EQ(before, QmsyTest::schemaOf(path()));
    EXPECT_TRUE(dao.exists("notes", "other='x'"));
}

TEST_F(AbstractBaseDAOTest, TableCreatedByAnotherProgramMeanwhileIsTakenAsItIs) {
    // The other program holds the write lock when the check finds no table, and creates the
    // table before it lets go.
    QmsyTest::SqliteChild other(path());
    other.run("BEGIN IMMEDIATE;");
    atPause(1, [&] { other.run(std::string(NotesDAO::CREATE_SQL) + "; COMMIT;"); });
    NotesDAO dao(path());
    dao.getConnection();
    EXPECT_EQ(1, pauses());
    dao.insert("after");
    EXPECT_TRUE(dao.exists("notes", "body=?", {"after"}));
    EXPECT_EQ(0, other.finish());
}

TEST_F(AbstractBaseDAOTest, RepointingClosesTheFirstFileAndChecksTheNext) {
    NotesDAO dao;
    dao.open(path("a.db"));
    dao.insert("in a");
    dao.open(path("b.db"));
    dao.insert("in b");
    dao.open(path("a.db"));
    dao.insert("in a again");

    OtherConnection a(path("a.db"));
    OtherConnection b(path("b.db"));
    EXPECT_EQ(2, a.integer("SELECT count(*) FROM notes"));
    EXPECT_EQ("in b", b.text("SELECT group_concat(body) FROM notes"));
}

TEST_F(AbstractBaseDAOTest, AFilesTableIsCheckedOnceInTheObjectsLife) {
    NotesDAO dao;
    dao.open(path("a.db"));
    dao.open(path("b.db"));
    {
        OtherConnection a(path("a.db"));
        a.exec("DROP TABLE notes");
    }
    // Back at a file it has checked, the object does not look again: a process serving one
    // request checks each file's table once.
    dao.open(path("a.db"));
    EXPECT_TRUE(dao.isTableChecked());
    EXPECT_FALSE(dao.tableExists("notes"));
    // Another object checks for itself.
    NotesDAO other;
    other.open(path("a.db"));
    EXPECT_TRUE(other.tableExists("notes"));
}

TEST_F(AbstractBaseDAOTest, FailedOpenForgetsThePathSoTheNextOpenTriesAgain) {
    const std::string inMissingDirectory = dir_.file("later/notes.db");
    NotesDAO dao;
    try {
        dao.open(inMissingDirectory);
        FAIL() << "opened a file in a missing directory";
    } catch (const ConnectionException& e) {
        EXPECT_EQ("SqliteConnection::open() : unable to open database file", std::string(e.what()));
    }
    EXPECT_EQ("", dao.getDbPath());
    EXPECT_THROW(dao.getConnection(), ConnectionException);

    std::filesystem::create_directory(dir_.file("later"));
    dao.open(inMissingDirectory);
    dao.insert("now");
    EXPECT_TRUE(dao.exists("notes", "body=?", {"now"}));
}

TEST_F(AbstractBaseDAOTest, WithoutAPathNothingIsOpened) {
    NotesDAO dao;
    EXPECT_THROW(dao.getConnection(), ConnectionException);
    EXPECT_THROW(dao.insert("lost"), ConnectionException);
}

TEST_F(AbstractBaseDAOTest, FailedStatementsCarryTheCallAndSqliteCodeWithoutRetry) {
    NotesDAO dao(path());
    dao.insert("one");
    const struct {
        std::function<void()> run;
        const char* message;
        int code;
    } cases[] = {
        {[&] { dao.createStatement("SELEC 1"); },
         "SqliteConnection::createStatement() : near \"SELEC\": syntax error", SQLITE_ERROR},
        {[&] { dao.createStatement("SELECT * FROM missing"); },
         "SqliteConnection::createStatement() : no such table: missing", SQLITE_ERROR},
        {[&] { dao.executeStatement("INSERT INTO missing VALUES(1)"); },
         "SqliteConnection::executeStatement() : no such table: missing", SQLITE_ERROR},
        {[&] {
             const auto statement = dao.createStatement("INSERT INTO notes(id) VALUES(1)");
             dao.execute(*statement);
         },
         "SqliteStatement::checkResult() : UNIQUE constraint failed: notes.id", SQLITE_CONSTRAINT},
        {[&] {
             const auto statement = dao.createStatement("SELECT * FROM notes WHERE id=?");
             statement->bindInt(1, 5);
         },
         "SqliteStatement::checkResult() : column index out of range", SQLITE_RANGE},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const QueryException& e) {
            EXPECT_EQ(c.message, std::string(e.what()));
            EXPECT_EQ(c.code, e.code()) << c.message;
        }
    }
    EXPECT_EQ(0, pauses());
}

TEST_F(AbstractBaseDAOTest, ExecuteOfAStatementThatYieldsARowSucceeds) {
    NotesDAO dao(path());
    dao.insert("a");
    const auto statement = dao.createStatement("SELECT body FROM notes");
    EXPECT_NO_THROW(dao.execute(*statement));
}

TEST_F(AbstractBaseDAOTest, ExistsCountsRowsWithTheTextsBound) {
    NotesDAO dao(path());
    dao.insert("it's");
    dao.insert("plain");
    const struct {
        const char* condition;
        std::vector<std::string> texts;
        bool expected;
    } cases[] = {
        {"body=?", {"it's"}, true},
        {"body=?", {"x' OR '1'='1"}, false},
        {"body=? OR body=?", {"none", "plain"}, true},
        {"id>0", {}, true},
        {"id>2", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, dao.exists("notes", c.condition, c.texts)) << c.condition;
    }
    EXPECT_TRUE(dao.tableExists("notes"));
    EXPECT_FALSE(dao.tableExists("note"));
}

TEST_F(AbstractBaseDAOTest, QuoteListGivesOnePlaceholderPerText) {
    const struct {
        std::vector<std::string> texts;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"a"}, "?"},
        {{"a", "b", "c"}, "?,?,?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, NotesDAO::quoteList(c.texts));
    }

    NotesDAO dao(path());
    for (const char* body : {"a", "b'", "c", "d"}) {
        dao.insert(body);
    }
    const std::vector<std::string> wanted = {"b'", "d", "zz"};
    const auto statement = dao.createStatement(
        "SELECT count(*) FROM notes WHERE id>? AND body IN (" + NotesDAO::quoteList(wanted) + ")");
    statement->bindInt(0, 0);
    for (size_t i = 0; i < wanted.size(); ++i) {
        statement->bindText(static_cast<int>(i) + 1, wanted[i]);
    }
    const auto cursor = dao.openCursor(*statement);
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(2, cursor->getInt(0));
}

TEST_F(AbstractBaseDAOTest, TableMadeInTheCallersTransactionIsCheckedAgainAfterARollback) {
    NotesDAO dao;
    dao.openForWrite(path());
    EXPECT_FALSE(dao.isTableChecked());
    {
        Qmsy::DB::WriteTransaction transaction(dao);
        dao.createTableInTransaction();
        dao.insert("rolled back");
    }
    EXPECT_FALSE(dao.tableExists("notes"));
    EXPECT_FALSE(dao.isTableChecked());

    // The next open makes the table the rollback took away.
    dao.open(path());
    EXPECT_TRUE(dao.isTableChecked());
    {
        Qmsy::DB::WriteTransaction transaction(dao);
        dao.createTableInTransaction();
        dao.insert("kept");
        transaction.end();
    }
    EXPECT_EQ(std::string(NotesDAO::CREATE_SQL) + ";\n", QmsyTest::schemaOf(path()));
    OtherConnection other(path());
    EXPECT_EQ("kept", other.text("SELECT group_concat(body) FROM notes"));
}

}  // namespace
