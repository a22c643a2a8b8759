// Each table as its data-access class creates it in its file: one case per table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/PathResolver.h"
#include "store/jrv/src/AuthDAO.h"
#include "store/jrv/src/CalendarDAO.h"
#include "store/jrv/src/CalendarLinkDAO.h"
#include "store/jrv/src/HalvernsUserDAO.h"
#include "store/jrv/src/LogDAO.h"
#include "store/jrv/src/SessionDAO.h"
#include "store/jrv/src/UserDAO.h"
#include "store/jrv/src/UserSettingsDAO.h"
#include "store/jrv/src/UsersDAO.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TableSchemas.h"

namespace {

namespace Schema = QmsyTest::Schema;
using namespace Qmsy::DB;

// Opens a new `Dao` on `path`; the name of its table.
template <typename Dao>
std::string openWith(const std::string& path) {
    // Opening creates the file and its table when they are missing, as the cases below check.
    Dao dao;
    dao.open(path);
    return dao.tableName();
}

// One table per entry. Each open member is an openWith instantiation, so every DAO type fits the
// same function-pointer type.
struct TableCase {
    const char* table;
    std::string (*open)(const std::string& path);
    std::string path;  // as the store names it
    const char* file;  // the same below the install root
    const char* schema;
};

class TableSchemaTest : public QmsyTest::StoreTest {};

// The file must not exist beforehand, so the first open is the one that creates it. The second
// open must leave the schema text identical: the table is not recreated and no index is added
// twice.
TEST_F(TableSchemaTest, EachTableIsCreatedOnceWithItsExactSchema) {
    using PathResolver::getPartPath;
    using PathResolver::getPath;
    // Per-user tables use users id "7", and the log table lives in month "202403"'s system file.
    // Each expected file is written out as a literal, so both the resolver and the DAO are
    // checked.
    const TableCase cases[] = {
        {"users", &openWith<UsersDAO>, getPath(PathType::USERS_DB), "qmsy/data/users/users",
         Schema::USERS},
        {"session", &openWith<SessionDAO>, getPath(PathType::SESSION_DB), "qmsy/data/users/session",
         Schema::SESSION},
        {"user", &openWith<UserDAO>, getPartPath(PathType::USER_DB, "7"), "qmsy/data/users/7/user",
         Schema::USER},
        {"auth", &openWith<AuthDAO>, getPartPath(PathType::AUTH_DB, "7"), "qmsy/data/users/7/auth",
         Schema::AUTH},
        {"halverns_user", &openWith<HalvernsUserDAO>, getPartPath(PathType::HALVERNS_USER_DB, "7"),
         "qmsy/data/users/7/halverns_user", Schema::HALVERNS_USER},
        {"calendar", &openWith<CalendarDAO>, getPartPath(PathType::CALENDAR_DB, "7"),
         "qmsy/data/users/7/calendar", Schema::CALENDAR},
        {"calendar_link", &openWith<CalendarLinkDAO>, getPartPath(PathType::CALENDAR_LINK_DB, "7"),
         "qmsy/data/users/7/calendar_link", Schema::CALENDAR_LINK},
        {"user_settings", &openWith<UserSettingsDAO>, getPartPath(PathType::USER_SETTINGS_DB, "7"),
         "qmsy/data/users/7/user_settings", Schema::USER_SETTINGS},
        {"log", &openWith<LogDAO>, getPartPath(PathType::SYSTEM_LOG_DB, "202403"),
         "qmsy/data/log/202403/system", Schema::LOG},
    };
    for (const TableCase& c : cases) {
        // The path the store resolves must be the literal file below this test's root.
        EXPECT_EQ(dir_.file(c.file), c.path) << c.table;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.table;
        EXPECT_EQ(c.table, c.open(c.path));
        EXPECT_EQ(c.schema, QmsyTest::schemaOf(c.path)) << c.table;
        // Opened again, the file keeps its table as it is.
        c.open(c.path);
        EXPECT_EQ(c.schema, QmsyTest::schemaOf(c.path)) << c.table;
    }
}

}  // namespace
