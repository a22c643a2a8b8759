/*
 * Maps the calendar table onto Calendar rows. Both single-row finders share findOne, which
 * validates the value and reads with readOnly, and both deletes share removeWhere. bindRow fills
 * only status, users id, data and cache. The date-times come from SQLite's
 * datetime('now','localtime') inside the statements themselves. version_no is read back but never
 * written by this class.
 */
#include "store/jrv/src/CalendarDAO.h"

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"
#include "store/detail/RefusalTexts.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct CalendarDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/CalendarDAO";

    // read takes columns by position from SELECT *, so this column order must match read.
    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, "
        "users_id INTEGER NOT NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime "
        "TEXT, version_no INTEGER)";
    static constexpr char SELECT_ALL[] = "SELECT * FROM calendar";
    static constexpr char SELECT_BY_ID[] = "SELECT * FROM calendar WHERE id=?";
    static constexpr char SELECT_BY_USERS_ID[] = "SELECT * FROM calendar WHERE users_id=?";
    // The two date-times are computed by SQLite, not bound. version_no is left out, and the column
    // has no default.
    static constexpr char INSERT[] =
        "INSERT INTO calendar (status,users_id,data,cache,register_datetime,update_datetime) "
        "VALUES(?,?,?,?,datetime('now','localtime'),datetime('now','localtime'))";
    // register_datetime is not touched, so it keeps the insert time.
    static constexpr char UPDATE[] =
        "UPDATE calendar SET status=?,users_id=?,data=?,cache=?,update_datetime=datetime('now',"
        "'localtime') WHERE ";
    static constexpr char DELETE[] = "DELETE FROM calendar WHERE id=?";
    static constexpr char DELETE_BY_USERS_ID[] = "DELETE FROM calendar WHERE users_id=?";
};

std::string CalendarDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string CalendarDAO::tableName() const {
    return Calendar::TABLE_NAME;
}

std::shared_ptr<CalendarList> CalendarDAO::findAll() {
    Logger::trace("CalendarDAO::findAll()");
    const auto statement = createStatement(Texts::SELECT_ALL);
    const auto cursor = openCursor(*statement);
    // readAll returns an empty list for an empty table.
    return detail::readAll<Calendar>(*cursor, read);
}

std::shared_ptr<Calendar> CalendarDAO::findById(int32_t id) {
    Logger::trace("CalendarDAO::findById()");
    return findOne(Texts::SELECT_BY_ID, id);
}

std::shared_ptr<Calendar> CalendarDAO::findByUsersId(int32_t usersId) {
    Logger::trace("CalendarDAO::findByUsersId()");
    return findOne(Texts::SELECT_BY_USERS_ID, usersId);
}

std::shared_ptr<Calendar> CalendarDAO::findOne(const char* sql, int32_t value) {
    // Both finders pass through here, so an id and a users id are refused alike.
    if (value <= 0) {
        throw SelectException(detail::INVALID_ARGUMENT);
    }
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    const auto cursor = openCursor(*statement);
    // users_id is not unique in the schema, so a user with two rows throws instead of getting one
    // of them.
    return detail::readOnly<Calendar>(*cursor, read, detail::MORE_THAN_ONE_ROW);
}

void CalendarDAO::read(const sqlitepp::SqliteCursor& cursor, Calendar& row) {
    // The positions follow the CREATE_TABLE column order.
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setUsersId(cursor.getInt(2));
    row.setData(cursor.getString(3));
    row.setCache(cursor.getString(4));
    row.setRegisterDatetime(cursor.getString(5));
    row.setUpdateDatetime(cursor.getString(6));
    row.setVersionNo(cursor.getInt(7));
}

void CalendarDAO::bindRow(sqlitepp::SqliteStatement& statement, const Calendar& row) {
    // Indices 0 to 3 fill the first four placeholders of both INSERT and UPDATE; the statements
    // themselves supply the remaining values.
    statement.bindInt(0, row.getStatus());
    statement.bindInt(1, row.getUsersId());
    statement.bindText(2, row.getData());
    statement.bindText(3, row.getCache());
}

void CalendarDAO::save(const Calendar& row) {
    // Finders return id 0 for no match, so saving such a result inserts.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void CalendarDAO::insert(const Calendar& row) {
    Logger::trace("CalendarDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindRow(*statement, row);
    execute(*statement);
}

void CalendarDAO::update(const Calendar& row) {
    Logger::trace("CalendarDAO::update()");
    // The id goes into the SQL text. For example, id 7 gives "id=7", used for the check and then
    // appended to UPDATE.
    const std::string condition = formatSql("id=%d", row.getId());
    // An id of 0 throws without a query; any other id without a row throws after the count.
    if (row.getId() == 0 || !exists(Calendar::TABLE_NAME, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION("", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    bindRow(*statement, row);
    execute(*statement);
}

void CalendarDAO::remove(int32_t id) {
    Logger::trace("CalendarDAO::remove()");
    if (id <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION(detail::INVALID_ARGUMENT, Texts::SOURCE_PATH);
    }
    // No existence check is made: an absent id deletes nothing.
    removeWhere(Texts::DELETE, id);
}

void CalendarDAO::removeByUsersId(int32_t usersId) {
    Logger::trace("CalendarDAO::removeByUsersId()");
    if (usersId <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION(detail::INVALID_ARGUMENT, Texts::SOURCE_PATH);
    }
    // A single statement deletes every row the user has.
    removeWhere(Texts::DELETE_BY_USERS_ID, usersId);
}

void CalendarDAO::removeWhere(const char* sql, int32_t value) {
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    execute(*statement);
}

}  // namespace Qmsy::DB
