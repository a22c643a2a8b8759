/*
 * Maps calendar-account rows of the user table to User objects. Both finders go through findFirst,
 * which binds one integer and lets detail::readFirst fill a fresh User through read. insert and
 * update share bindRow, whose six placeholders match both the INSERT column list and the UPDATE
 * SET list. update builds its WHERE clause from the id and checks that the row exists before
 * writing.
 */
#include "store/jrv/src/UserDAO.h"

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"
#include "store/detail/RefusalTexts.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct UserDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/UserDAO";

    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id "
        "INTEGER NOT NULL, calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, "
        "calendar_auth_type INTEGER NOT NULL DEFAULT 1, version_no INTEGER)";
    static constexpr char SELECT_BY_ID[] = "SELECT * FROM user WHERE id = ? ORDER BY id ASC";
    static constexpr char SELECT_BY_STATUS[] = "SELECT * FROM user WHERE status=?";
    static constexpr char INSERT[] =
        "INSERT INTO user(status,users_id,calendar_id,calendar_password,calendar_url,"
        "calendar_auth_type) VALUES(?,?,?,?,?,?)";
    static constexpr char UPDATE[] =
        "UPDATE user SET status=?,users_id=?,calendar_id=?,calendar_password=?,calendar_url=?,"
        "calendar_auth_type=?WHERE ";
    static constexpr char DELETE[] = "DELETE FROM user WHERE id = ?";
};

std::string UserDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string UserDAO::tableName() const {
    return User::TABLE_NAME;
}

std::shared_ptr<User> UserDAO::findById(int32_t id) {
    Logger::trace("UserDAO::findById()");
    // Checked before any SQL is built, so an id of 0 or less never reaches the database.
    if (id <= 0) {
        throw SelectException("ID IS NULL");
    }
    return findFirst(Texts::SELECT_BY_ID, id);
}

std::shared_ptr<User> UserDAO::findCurrent() {
    Logger::trace("UserDAO::findCurrent()");
    // No id check applies here; the fixed status User::STATUS_CURRENT is the only bound value.
    return findFirst(Texts::SELECT_BY_STATUS, User::STATUS_CURRENT);
}

std::shared_ptr<User> UserDAO::findFirst(const char* sql, int32_t value) {
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    const auto cursor = openCursor(*statement);
    return detail::readFirst<User>(*cursor, read);
}

// Indexes follow the CREATE TABLE column order; version_no is read here but no statement in this
// class writes it.
void UserDAO::read(const sqlitepp::SqliteCursor& cursor, User& row) {
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setUsersId(cursor.getInt(2));
    row.setCalendarId(cursor.getString(3));
    row.setCalendarPassword(cursor.getString(4));
    row.setCalendarUrl(cursor.getString(5));
    row.setCalendarAuthType(cursor.getInt(6));
    row.setVersionNo(cursor.getInt(7));
}

// Placeholders 0 to 5 match both INSERT's column list and UPDATE's SET list, so one binder serves
// both statements.
void UserDAO::bindRow(sqlitepp::SqliteStatement& statement, const User& row) {
    statement.bindInt(0, row.getStatus());
    statement.bindInt(1, row.getUsersId());
    statement.bindText(2, row.getCalendarId());
    statement.bindText(3, row.getCalendarPassword());
    statement.bindText(4, row.getCalendarUrl());
    statement.bindInt(5, row.getCalendarAuthType());
}

void UserDAO::save(const User& row) {
    // Any non-zero id goes to update, negative ids included.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void UserDAO::insert(const User& row) {
    Logger::trace("UserDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindRow(*statement, row);
    execute(*statement);
}

void UserDAO::update(const User& row) {
    Logger::trace("UserDAO::update()");
    // For id 12 the condition is "id=12", which exists checks first and UPDATE then has appended
    // after its WHERE. Id 0 throws without a query, and a negative id throws unless such a row
    // exists.
    const std::string condition = formatSql("id=%d", row.getId());
    if (row.getId() == 0 || !exists(User::TABLE_NAME, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION(detail::INVALID_ARGUMENT, Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    bindRow(*statement, row);
    execute(*statement);
}

void UserDAO::remove(int32_t id) {
    Logger::trace("UserDAO::remove()");
    if (id <= 0) {
        // Refused before any statement is prepared.
        QMSY_THROW_UPDATE_EXCEPTION("Remove Invalid argment [id is null]", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
