// The floor of registering N groupware users, written with SQLite directly: the users rows
// in one transaction, then per user its four files, each made in one transaction (the user
// file with its calendar-account row). The files and rows are those the console makes.
//   registration_floor <install root (an existing directory)> <N>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/RegistrationArgs.h"
#include "runtime/Constants.h"
#include "store/PathResolver.h"
#include "store/jrv/src/CalendarDAO.h"
#include "store/jrv/src/CalendarLinkDAO.h"
#include "store/jrv/src/HalvernsUserDAO.h"
#include "store/jrv/src/UserDAO.h"
#include "store/jrv/src/UsersDAO.h"

namespace {

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const std::string& sql) {
    check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
}

// Opens `path`, runs `statements` (each one bound to nothing) in one write transaction and
// closes the file again.
void writeFile(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open(path.c_str(), &db));
    exec(db, "BEGIN IMMEDIATE; " + statements + "; COMMIT");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = QmsyBench::registrationArgs(argc, argv);

    sqlite3* db = nullptr;
    check(db, sqlite3_open(PathResolver::getPath(PathType::USERS_DB).c_str(), &db));
    exec(db, "BEGIN IMMEDIATE");
    exec(db, Qmsy::DB::UsersDAO().createTableSql());
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO users(status,hv_user_id,register_datetime,"
                                 "update_datetime) VALUES(0,?,datetime('now','localtime'),"
                                 "datetime('now','localtime'))",
                                 -1, &insert, nullptr));
    for (int i = 1; i <= count; ++i) {
        sqlite3_bind_int(insert, 1, i);
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);

    const std::string calendar = Qmsy::DB::CalendarDAO().createTableSql();
    const std::string calendarLink = Qmsy::DB::CalendarLinkDAO().createTableSql();
    const std::string halvernsUser = Qmsy::DB::HalvernsUserDAO().createTableSql();
    const std::string user = Qmsy::DB::UserDAO().createTableSql();
    for (int usersId = 1; usersId <= count; ++usersId) {
        const std::string part = std::to_string(usersId);
        writeFile(PathResolver::getPartPath(PathType::CALENDAR_DB, part), calendar);
        writeFile(PathResolver::getPartPath(PathType::CALENDAR_LINK_DB, part), calendarLink);
        writeFile(PathResolver::getPartPath(PathType::HALVERNS_USER_DB, part), halvernsUser);
        writeFile(PathResolver::getPartPath(PathType::USER_DB, part),
                  user + "; INSERT INTO user(status,users_id,calendar_auth_type) VALUES(10," +
                      part + ",1)");
    }
    return 0;
}
