/*
 * Checks SessionDAO, which keeps Session rows in the session table. It stores the session id as a
 * digest and the contents as a JSON object whose string members are the row's contents. The
 * fixture opens the database at PathResolver's session path. Helpers insert and read rows through
 * separate connections, so the DAO is checked against what the file holds and against rows another
 * program wrote. The tests cover argument checks, missing rows, insert against update, the
 * lowest-id rule, removal, and reading and writing contents as JSON, including bad input, escapes
 * and MS932 bytes.
 */
#include "store/jrv/src/SessionDAO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::SelectException;
using Qmsy::DB::Session;
using Qmsy::DB::SessionDAO;
using Qmsy::DB::UpdateException;
using QmsyTest::OtherConnection;

// `text` as an SQL string literal.
std::string literal(const std::string& text) {
    // Doubles each single quote, so it's becomes 'it''s' and the text cannot end the literal
    // early.
    std::string result = "'";
    for (char c : text) {
        result += c;
        if (c == '\'') {
            result += '\'';
        }
    }
    return result + "'";
}

class SessionDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = PathResolver::getPath(PathType::SESSION_DB);
        dao_.open(path_);
    }

    void save(const Session& row) { QmsyTest::saveCommitted(dao_, row); }
    // Stores a row as another program would; a missing `contents` is NULL.
    void insertRaw(int32_t id, int32_t usersId, const std::string& sessionColumn,
                   const std::optional<std::string>& contents) {
        // Values go in table column order: id, users id, session id column, contents. Each call
        // uses a fresh connection of its own.
        OtherConnection(path_).exec("INSERT INTO session VALUES (" + std::to_string(id) + ", " +
                                    std::to_string(usersId) + ", " + literal(sessionColumn) + ", " +
                                    (contents ? literal(*contents) : "NULL") + ")");
    }
    std::string column(const std::string& name, int32_t id) {
        return OtherConnection(path_).text("SELECT " + name +
                                           " FROM session WHERE id = " + std::to_string(id));
    }
    int rowCount() { return OtherConnection(path_).integer("SELECT count(*) FROM session"); }
    // Logs warnings and above to a file of the install root; returns its path.
    std::string logWarnings() {
        // The log path is relative and lands beside the ini file in qmsy/bin. Only WARN and above
        // are written, so an empty addition means no warning.
        const std::string ini =
            dir_.write("qmsy/bin/qmsy.ini", "LOG_LEVEL=WARN\nFILE_PATH=log.txt\n");
        logger_.configure(ini, "zezoda.did");
        return dir_.file("qmsy/bin/log.txt");
    }

    QmsyTest::ScopedLogger logger_;
    std::string path_;
    SessionDAO dao_;
};

TEST_F(SessionDAOTest, FindersRefuseTheirEmptyArgumentBeforeTouchingTheDatabase) {
    // Never opened: any statement would fail with a connection error instead.
    SessionDAO unopened;
    const struct {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"empty session id", [&] { unopened.findBySessionId(""); }, "session_id is empty."},
        {"users id 0", [&] { unopened.findByUsersId(0); }, "users_id is NULL."},
        {"users id -1", [&] { unopened.findByUsersId(-1); }, "users_id is NULL."},
        {"id 0", [&] { unopened.findById(0); }, "ID IS NULL"},
        {"id -3", [&] { unopened.findById(-3); }, "ID IS NULL"},
    };
    // Zero and negative ids share one message; each must come as a SelectException.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const SelectException& e) {
            EXPECT_STREQ(c.message, e.what()) << c.name;
        }
    }
}

// At the DAO level a missing row is all defaults, whatever value was asked for.
TEST_F(SessionDAOTest, MissingRowsComeBackWithIdZero) {
    const auto bySession = dao_.findBySessionId("not-stored");
    EXPECT_EQ(0, bySession->getId());
    EXPECT_EQ(0, bySession->getUsersId());
    EXPECT_EQ("", bySession->getSessionId());
    EXPECT_TRUE(bySession->getContents().empty());
    EXPECT_EQ(0, dao_.findByUsersId(7)->getId());
    EXPECT_EQ(0, dao_.findById(7)->getId());
}

TEST_F(SessionDAOTest, ColumnHoldsTheDigestAndFindersHashTheGivenId) {
    Session row;
    row.setUsersId(3);
    row.setSessionId("abc");
    save(row);
    // The column holds a 64-digit hex digest, never abc itself.
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              column("session_id", 1));

    const auto found = dao_.findBySessionId("abc");
    EXPECT_EQ(1, found->getId());
    EXPECT_EQ(3, found->getUsersId());
    EXPECT_EQ("abc", found->getSessionId());
    // The stored value is no key to the row.
    EXPECT_EQ(0, dao_.findBySessionId(column("session_id", 1))->getId());

    // Read by users id, the row knows only the digest; saving it keeps the id working.
    const auto byUser = dao_.findByUsersId(3);
    EXPECT_EQ("", byUser->getSessionId());
    byUser->setContent("k", "v");
    // Saving with an empty plain id must leave the stored digest as it was, so abc still finds the
    // row and its new content.
    save(*byUser);
    EXPECT_EQ("v", dao_.findBySessionId("abc")->getContent("k"));
}

TEST_F(SessionDAOTest, SaveInsertsFreshRowsAndUpdatesStoredOnes) {
    Session fresh;
    fresh.setUsersId(5);
    // A fresh row keeps id 0 after saving, so the second save inserts again: rows 1 and 2. An
    // empty session id is stored as empty text, not a digest, and empty contents as {}.
    save(fresh);
    EXPECT_EQ(0, fresh.getId());
    save(fresh);
    EXPECT_EQ(2, rowCount());
    EXPECT_EQ("", column("session_id", 1));
    EXPECT_EQ("{}", column("contents", 1));

    const auto stored = dao_.findByUsersId(5);
    EXPECT_EQ(1, stored->getId());  // the lower id of the two
    EXPECT_TRUE(stored->getContents().empty());
    // Changing users id, session id and contents of row 1 updates that row alone; row 2 keeps
    // users id 5.
    stored->setUsersId(6);
    stored->setSessionId("new id");
    stored->setContent("a", "1");
    save(*stored);
    const auto reread = dao_.findById(1);
    EXPECT_EQ(6, reread->getUsersId());
    EXPECT_EQ(Session::digestOf("new id"), reread->getSessionIdDigest());
    EXPECT_EQ(Session::Contents({{"a", "1"}}), reread->getContents());
    EXPECT_EQ(5, dao_.findById(2)->getUsersId());

    Session unknown;
    // A nonzero id with no stored row updates nothing and inserts nothing.
    unknown.setId(99);
    unknown.setUsersId(8);
    save(unknown);
    EXPECT_EQ(2, rowCount());
}

TEST_F(SessionDAOTest, FirstOfSeveralRowsIsTheLowestId) {
    // Row 9 is inserted before row 4, so only choosing by lowest id, not by insertion order, gives
    // 4 for both finders.
    insertRaw(9, 4, Session::digestOf("same"), "{\"n\":\"nine\"}");
    insertRaw(4, 4, Session::digestOf("same"), "{\"n\":\"four\"}");
    EXPECT_EQ(4, dao_.findByUsersId(4)->getId());
    EXPECT_EQ("four", dao_.findBySessionId("same")->getContent("n"));
}

TEST_F(SessionDAOTest, RemoveRefusesIdZeroAndIgnoresMissingRows) {
    // Zero and negative ids are refused with an UpdateException; a missing id such as 5 is removed
    // without error.
    for (const int32_t id : {0, -1}) {
        try {
            dao_.remove(id);
            ADD_FAILURE() << id << ": no exception";
        } catch (const UpdateException& e) {
            EXPECT_STREQ("Remove Invalid argment [id is null]", e.what());
        }
    }
    insertRaw(1, 1, "a", "{}");
    insertRaw(2, 2, "b", "{}");
    dao_.remove(5);
    dao_.remove(1);
    EXPECT_EQ(0, dao_.findById(1)->getId());
    EXPECT_EQ(2, dao_.findById(2)->getId());
}

TEST_F(SessionDAOTest, ContentsColumnIsReadAsItsStringMembers) {
    const std::string log = logWarnings();
    // Only string members are kept: other types are skipped, text after the closing brace is
    // ignored and escapes are decoded. Anything that is not an object, cannot be parsed, or is
    // NULL gives empty contents and a warning.
    const struct {
        std::optional<std::string> column;
        Session::Contents expected;
        bool warned;
    } cases[] = {
        {R"({"a":"1","b":2,"c":null})", {{"a", "1"}}, false},
        {R"({"t":true,"f":false,"l":[1],"o":{"x":"y"},"s":"z"})", {{"s", "z"}}, false},
        {R"({"a":"1"}xyz)", {{"a", "1"}}, false},
        {R"( { "k" : "\u0041\/\"\\" } )", {{"k", "A/\"\\"}}, false},
        {"{}", {}, false},
        {"[]", {}, true},
        {"\"text\"", {}, true},
        {"{", {}, true},
        {"{\"secret\":", {}, true},
        {"", {}, true},
        {std::nullopt, {}, true},
    };
    int32_t id = 0;
    for (const auto& c : cases) {
        const std::string shown = c.column.value_or("NULL");
        ++id;
        insertRaw(id, id, "", c.column);
        // The log size before the read marks where this row's warning, if any, begins.
        const auto before = QmsyTest::TempDir::read(log).size();
        const auto row = dao_.findById(id);
        EXPECT_EQ(id, row->getId()) << shown;
        EXPECT_EQ(c.expected, row->getContents()) << shown;
        const std::string written = QmsyTest::TempDir::read(log).substr(before);
        EXPECT_EQ(c.warned, !written.empty()) << shown << ": " << written;
        // One truncated case has a key named secret, so no warning may quote the stored text.
        EXPECT_EQ(std::string::npos, written.find("secret")) << written;
    }
}

TEST_F(SessionDAOTest, DamagedContentsAreReplacedByTheNextSave) {
    insertRaw(1, 1, Session::digestOf("cookie"), "{broken");
    // Broken contents read as empty; the save then writes the row's own contents over the broken
    // text.
    const auto row = dao_.findBySessionId("cookie");
    ASSERT_EQ(1, row->getId());
    EXPECT_TRUE(row->getContents().empty());
    row->setContent("groupInfo", "g");
    save(*row);
    EXPECT_EQ(R"({"groupInfo":"g"})", column("contents", 1));
}

// The single outcome key the console once kept is dropped as a row is read; the row's next
// write leaves it out. The per-page outcome keys stay.
TEST_F(SessionDAOTest, TheRetiredOutcomeKeyIsDroppedWhenARowIsReadAndWritten) {
    insertRaw(
        1, 1, Session::digestOf("cookie"),
        R"({"groupInfo":"g","oauthOutcome":"page=cs\nabc\n","oauthOutcome:page=cs":"stored\n\n"})");
    const auto row = dao_.findBySessionId("cookie");
    EXPECT_EQ((Session::Contents{{"groupInfo", "g"}, {"oauthOutcome:page=cs", "stored\n\n"}}),
              row->getContents());
    // findById drops the key the same way, and the save then writes the contents without it.
    EXPECT_EQ((Session::Contents{{"groupInfo", "g"}, {"oauthOutcome:page=cs", "stored\n\n"}}),
              dao_.findById(1)->getContents());
    save(*row);
    EXPECT_EQ(R"({"groupInfo":"g","oauthOutcome:page=cs":"stored\n\n"})", column("contents", 1));
}

// Each error is a Qmsy::Exception with code 0. Lines are counted by newlines. The text after near:
// runs from the bad character to the end of its line with the tab dropped, so x, tab, tail gives
// xtail; at the end of input it is empty.
TEST_F(SessionDAOTest, ContentsParserErrors) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"[]", "root is not object."},
        {"\"s\"", "root is not object."},
        {"12", "root is not object."},
        {"null", "root is not object."},
        {"{", "syntax error at line 1 near: "},
        {"", "syntax error at line 1 near: "},
        {"{\"a\":\"1\",\n\"b\":x\ttail\nnext", "syntax error at line 2 near: xtail"},
    };
    for (const auto& c : cases) {
        try {
            SessionDAO::contentsFromJson(c.json);
            ADD_FAILURE() << c.json << ": no exception";
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(c.message, e.message()) << c.json;
            EXPECT_EQ(0, e.code()) << c.json;
        }
    }
}

TEST_F(SessionDAOTest, ContentsAreWrittenCompactInKeyOrderWithEscapes) {
    const struct {
        Session::Contents contents;
        const char* json;
    } cases[] = {
        {{}, "{}"},
        {{{"b", "2"}, {"a", "1"}}, R"({"a":"1","b":"2"})"},
        {{{"q", "say \"hi\" \\ /"}}, R"({"q":"say \"hi\" \\ \/"})"},
        {{{"c", "\b\f\n\r\t\x01\x1f\x7f"}}, R"({"c":"\b\f\n\r\t\u0001\u001f\u007f"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.json, SessionDAO::contentsToJson(c.contents));
        EXPECT_EQ(c.contents, SessionDAO::contentsFromJson(c.json)) << c.json;
    }
}

TEST_F(SessionDAOTest, ContentsRoundTripByteForByte) {
    // MS932 second bytes 0x5C ("\") in 表, ソ and 能; Japanese keys too.
    const std::string ms932 = Qmsy::toMs932("表示ソフト能力「引用」");
    // Proves the sample really holds a backslash byte inside a character, which a byte-wise escape
    // must handle.
    ASSERT_NE(std::string::npos, ms932.find('\\'));
    Session row;
    row.setUsersId(1);
    // The controls value is built in parts because a string literal would stop at the embedded
    // NUL; all its bytes must come back.
    row.setContents({
        {"groupInfo", R"({"name":")" + ms932 + R"(","path":"C:\dir\"x\""})"},
        {Qmsy::toMs932("表"), ms932},
        {"controls", std::string("\x01\x7f\t", 3) + std::string(1, '\0') + "end"},
        {"empty", ""},
    });
    save(row);
    EXPECT_EQ(row.getContents(), dao_.findByUsersId(1)->getContents());
}

}  // namespace
