/*
 * Tests SystemService, which answers a settings code from a row of the system table when that row
 * has a non-empty value and otherwise from the INI file, and the SystemDAO beneath it. The service
 * fixture writes the INI text to the resolved INI path and watches the system database file below
 * the install root. Separate connections check what really reached the file and insert rows the
 * way another process would. The DAO tests open a bare SystemDAO on a temporary file to check what
 * finders return for absent rows and which writes are refused.
 */
#include "store/SystemService.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <filesystem>

#include "runtime/Ms932.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/SqliteException.h"
#include "store/jrv/src/SystemDAO.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::DB::SelectException;
using Qmsy::DB::System;
using Qmsy::DB::SystemDAO;
using Qmsy::DB::UpdateException;
using Qmsy::Service::ServiceManager;
using Qmsy::Service::SystemService;
using QmsyTest::OtherConnection;

// The exact text schemaOf prints for the table the service creates, including the two spaces after
// the parenthesis. The DAO tests also run it as SQL to build the table from outside.
constexpr char SYSTEM_SCHEMA[] =
    "CREATE TABLE system(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 1, code TEXT "
    "UNIQUE, value TEXT, version_no INTEGER);\n";

// NODOT and KEY sit before any section header, so they belong to no section. This lets the
// code-splitting cases tell ".KEY", which reaches them, from "NODOT", which does not.
constexpr char INI[] =
    "NODOT=top level\n"
    "KEY=top level key\n"
    "[MAIL]\n"
    "SMTP_PORT=25\n"
    "SMTP_HOST=ini.example.com\n"
    "[A]\n"
    "B=a-b\n";

class SystemServiceTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Spelled out rather than resolved, so the tests also pin where the service puts its file.
        dbPath_ = dir_.path() + "/qmsy/data/system/system";
        iniPath_ = PathResolver::getPath(PathType::INI_FILE);
    }

    // Overwrites any earlier text. An ASSERT failure here only returns from this helper, so the
    // calling test carries on.
    void writeIni(const std::string& text) {
        std::FILE* file = std::fopen(iniPath_.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    SystemService& service() { return ServiceManager::getInstance().getSystemService(); }

    std::string dbPath_;
    std::string iniPath_;
};

// The table is still empty after the file is made, so the "25" can only have come from the INI
// file.
TEST_F(SystemServiceTest, FirstReadCreatesTheFileAndAnswersFromTheIni) {
    writeIni(INI);
    EXPECT_FALSE(std::filesystem::exists(dbPath_));
    EXPECT_EQ("25", service().getValue("MAIL.SMTP_PORT"));
    EXPECT_EQ(SYSTEM_SCHEMA, QmsyTest::schemaOf(dbPath_));
}

// Emptying the value does not delete the row: the row stays with value '', and the read falls back
// to the INI as if no row existed.
TEST_F(SystemServiceTest, TableValueOverridesTheIniAndAnEmptyOneFallsBack) {
    writeIni(INI);
    service().setValue("MAIL.SMTP_PORT", "587");
    EXPECT_EQ("587", service().getValue("MAIL.SMTP_PORT"));
    EXPECT_EQ("ini.example.com", service().getValue("MAIL.SMTP_HOST"));

    service().setValue("MAIL.SMTP_PORT", "");
    EXPECT_EQ("25", service().getValue("MAIL.SMTP_PORT"));
    OtherConnection other(dbPath_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM system WHERE code='MAIL.SMTP_PORT' AND "
                               "value=''"));
}

// Only the first two parts count: "A.B.C" reads section A, key B. A code with no point never
// reaches the INI file, and an empty key between two points finds nothing.
TEST_F(SystemServiceTest, CodesAreSplitAtEveryPoint) {
    writeIni(INI);
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"A.B", "a-b"},
        {"A.B.C", "a-b"},
        {".KEY", "top level key"},  // empty section: the key alone
        {"NODOT", ""},              // the INI file is not read
        {"", ""},
        {"MAIL.SMTP_USERNAME", ""},  // in neither place
        {"MAIL..SMTP_PORT", ""},     // an empty key between the points
        {"MISSING.B", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, service().getValue(c.code)) << c.code;
    }
    // A stored row answers also for a code without a point.
    service().setValue("NODOT", "stored");
    // The table is consulted before the code is split, so a stored row answers a code with no
    // point at all.
    EXPECT_EQ("stored", service().getValue("NODOT"));
}

// With no INI file written, both the combined read and the INI-only read give an empty text rather
// than throwing.
TEST_F(SystemServiceTest, MissingIniGivesEmptyTexts) {
    EXPECT_EQ("", service().getValue("MAIL.SMTP_PORT"));
    EXPECT_EQ("", service().getIniValue("MAIL", "SMTP_PORT"));
}

// getIniValue reads only the file, even when a table row overrides the same code for getValue.
TEST_F(SystemServiceTest, GetIniValueIgnoresTheTable) {
    writeIni(INI);
    service().setValue("MAIL.SMTP_PORT", "587");
    EXPECT_EQ("25", service().getIniValue("MAIL", "SMTP_PORT"));
}

// The first write inserts the row with status 0 and version_no NULL, not the schema's default
// status of 1. The second write changes only the value: a status set from outside survives, and no
// second row appears.
TEST_F(SystemServiceTest, SecondSetValueUpdatesTheOneRowAndKeepsItsStatus) {
    service().setValue("MAIL.SMTP_HOST", "first");
    OtherConnection other(dbPath_);
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM system WHERE status=0 AND "
                               "version_no IS NULL AND value='first'"));
    other.exec("UPDATE system SET status=7");

    service().setValue("MAIL.SMTP_HOST", "second");
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM system"));
    EXPECT_EQ(1, other.integer("SELECT count(*) FROM system WHERE id=1 AND status=7 AND "
                               "code='MAIL.SMTP_HOST' AND value='second'"));
    EXPECT_EQ("second", service().getValue("MAIL.SMTP_HOST"));
}

// The first read creates the file so the other connection can open it. The later read then finds
// the row that connection inserted, so no earlier answer is kept in memory.
TEST_F(SystemServiceTest, ValueStoredByAnotherProcessIsSeenAtOnce) {
    EXPECT_EQ("", service().getValue("MAIL.ALERT_TO"));
    OtherConnection other(dbPath_);
    other.exec("INSERT INTO system(code,value) VALUES('MAIL.ALERT_TO','admin@example.com')");
    EXPECT_EQ("admin@example.com", service().getValue("MAIL.ALERT_TO"));
}

// Uses a plain file in the temporary directory, not the path the service resolves.
class SystemDAOTest : public QmsyTest::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        path_ = dir_.file("system");
    }
    std::string path_;
    SystemDAO dao_;
};

// Unlike UserDAO, findById accepts 0 and negative ids here. Every miss gives a non-null row whose
// fields are all zero or empty.
TEST_F(SystemDAOTest, FindersOfAnEmptyTable) {
    dao_.open(path_);
    EXPECT_EQ("system", dao_.tableName());
    EXPECT_TRUE(dao_.findAll()->empty());
    for (const int32_t id : {0, -1, 1}) {
        const auto row = dao_.findById(id);
        EXPECT_EQ(0, row->getId());
        EXPECT_EQ(0, row->getStatus());
        EXPECT_EQ("", row->getCode());
        EXPECT_EQ("", row->getValue());
        EXPECT_EQ(0, row->getVersionNo());
    }
    EXPECT_EQ(0, dao_.findByCode("")->getId());
    EXPECT_EQ("", dao_.getValue("MAIL.SMTP_PORT"));
}

// The row inserted with only a code gets id 4, one past the explicit id 3. It takes status 1 from
// the schema default, and its NULL value and NULL version_no read back as "" and 0.
TEST_F(SystemDAOTest, ReadsEveryColumnAndListsAllRows) {
    {
        OtherConnection other(path_);
        other.exec(SYSTEM_SCHEMA);
        other.exec("INSERT INTO system VALUES(3, 2, 'A.B', 'v', 4)");
        other.exec("INSERT INTO system(code) VALUES('C.D')");
    }
    dao_.open(path_);
    const auto row = dao_.findByCode("A.B");
    EXPECT_EQ(3, row->getId());
    EXPECT_EQ(2, row->getStatus());
    EXPECT_EQ("A.B", row->getCode());
    EXPECT_EQ("v", row->getValue());
    EXPECT_EQ(4, row->getVersionNo());
    const auto defaults = dao_.findById(4);
    EXPECT_EQ(1, defaults->getStatus());
    EXPECT_EQ("", defaults->getValue());
    EXPECT_EQ(0, defaults->getVersionNo());
    EXPECT_EQ(2u, dao_.findAll()->size());
}

// This hand-made table has no UNIQUE on code, so two rows share "A.B". Opening keeps the existing
// table, and findByCode refuses the duplicate with an MS932 message.
TEST_F(SystemDAOTest, SecondRowOfACodeIsRefused) {
    {
        OtherConnection other(path_);
        other.exec(
            "CREATE TABLE system(id INTEGER PRIMARY KEY, status INTEGER, code TEXT, "
            "value TEXT, version_no INTEGER)");
        other.exec("INSERT INTO system(code, value) VALUES('A.B', '1'), ('A.B', '2')");
    }
    dao_.open(path_);
    try {
        dao_.findByCode("A.B");
        FAIL() << "two rows accepted";
    } catch (const SelectException& e) {
        EXPECT_EQ(Qmsy::toMs932("2つ以上のデータを取得しました"), e.what());
    }
}

// An update whose id matches no row throws, whether the id is 0 or 8. The id-0 case carries an
// empty message and records jrv/src/SystemDAO as the throwing file. None of the refused calls
// wrote anything.
TEST_F(SystemDAOTest, WritersRefuseMissingRows) {
    dao_.open(path_);
    System row;
    row.setCode("A.B");
    try {
        dao_.update(row);
        FAIL() << "updated id 0";
    } catch (const UpdateException& e) {
        EXPECT_STREQ("", e.what());
        const char* const* file = boost::get_error_info<boost::throw_file>(e);
        ASSERT_NE(nullptr, file);
        EXPECT_STREQ("jrv/src/SystemDAO", *file);
    }
    row.setId(8);
    EXPECT_THROW(dao_.update(row), UpdateException);
    try {
        dao_.remove(0);
        FAIL() << "removed id 0";
    } catch (const UpdateException& e) {
        EXPECT_STREQ("remove invalid argment", e.what());
    }
    EXPECT_TRUE(dao_.findAll()->empty());

    // On the empty table setValue inserts a row that receives id 1, which is why remove(1) then
    // empties the table.
    dao_.setValue("A.B", "1");
    dao_.remove(1);
    EXPECT_TRUE(dao_.findAll()->empty());
}

}  // namespace
