/*
 * Maps rows of the users table to Users objects. Single-row finders go through findOne, which
 * refuses values of 0 or less and reads at most the first row. List finders build and bind a
 * statement and hand it to readAll, which collects every row into an owning list. Both datetime
 * columns are set by SQLite's datetime('now','localtime'), never taken from the object. save sends
 * ids of 0 or less to insert and all others to update.
 */
#include "store/jrv/src/UsersDAO.h"

#include "runtime/Logger.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"

namespace Qmsy::DB {

struct UsersDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/UsersDAO";

    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger "
        "INTEGER NOT NULL DEFAULT 0, hv_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, "
        "update_datetime TEXT NOT NULL, version_no INTEGER DEFAULT 1)";
    static constexpr char SELECT_BY_ID[] = "SELECT * FROM users WHERE id=? ORDER BY id ASC";
    static constexpr char SELECT_BY_HV_USER_ID[] =
        "SELECT * FROM users WHERE hv_user_id=? ORDER BY id ASC";
    // Rows come oldest update first, because datetime() text ("YYYY-MM-DD HH:MM:SS") sorts in time
    // order.
    static constexpr char SELECT_SYNC_ON_BY_TRIGGER[] =
        "SELECT * FROM users WHERE status=? AND trigger=? ORDER BY update_datetime ASC";
    static constexpr char SELECT_ALL[] = "SELECT * FROM users ORDER BY id ASC";
    // Has no ORDER BY, so the rows, and the page a LIMIT/OFFSET selects, follow whatever order
    // SQLite delivers.
    static constexpr char SELECT_BY_MIN_STATUS[] = "SELECT * FROM users WHERE status>=?";
    static constexpr char LIMIT_OFFSET[] = " LIMIT ? OFFSET ?";
    // trigger and version_no take their column defaults, 0 and 1; both datetimes come from SQLite,
    // not from the row.
    static constexpr char INSERT[] =
        "INSERT INTO users(status,hv_user_id,register_datetime,update_datetime) "
        "VALUES(?,?,datetime('now','localtime'),datetime('now','localtime'))";
    // hv_user_id sits inside an SQL comment, so only status and trigger are written,
    // update_datetime is refreshed, and the statement has three placeholders, bound 0 to 2.
    static constexpr char UPDATE[] =
        "UPDATE users SET status=?,trigger=?/*,hv_user_id=?*/,"
        "update_datetime=datetime('now','localtime') WHERE id=?";
    static constexpr char DELETE[] = "DELETE FROM users WHERE id=?";
};

std::string UsersDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string UsersDAO::tableName() const {
    return Users::TABLE_NAME;
}

std::shared_ptr<Users> UsersDAO::findById(int32_t id) {
    Logger::trace("UsersDAO::findById()");
    return findOne(Texts::SELECT_BY_ID, id);
}

std::shared_ptr<Users> UsersDAO::findByHvUserId(int32_t hvUserId) {
    Logger::trace("UsersDAO::findByHvUserId()");
    return findOne(Texts::SELECT_BY_HV_USER_ID, hvUserId);
}

std::shared_ptr<Users> UsersDAO::findOne(const char* sql, int32_t value) {
    // Both finders share this check and text, so findByHvUserId(0) also throws SelectException "ID
    // IS NULL".
    if (value <= 0) {
        throw SelectException("ID IS NULL");
    }
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    const auto cursor = openCursor(*statement);
    auto row = std::make_shared<Users>();
    // Only the first row is read; with no match the fresh Users with id 0 is returned. Both
    // SELECTs order by id, so the lowest id wins.
    if (cursor->next()) {
        read(*cursor, *row);
    }
    return row;
}

std::shared_ptr<UsersList> UsersDAO::findSyncOnByTrigger(int32_t trigger) {
    Logger::trace("UsersDAO::findSyncOnByTrigger()");
    const auto statement = createStatement(Texts::SELECT_SYNC_ON_BY_TRIGGER);
    statement->bindInt(0, Users::STATUS_SYNC_ON);
    statement->bindInt(1, trigger);
    return readAll(*statement);
}

std::shared_ptr<UsersList> UsersDAO::listByMinStatus(int32_t minStatus, int32_t limit,
                                                     int32_t offset) {
    Logger::trace("UsersDAO::listByMinStatus()");
    std::string sql = Texts::SELECT_BY_MIN_STATUS;
    // A limit of 0 or less drops LIMIT and OFFSET and ignores offset. listByMinStatus(1, 20, 40)
    // runs "SELECT * FROM users WHERE status>=? LIMIT ? OFFSET ?" with 1, 20 and 40 bound at 0, 1
    // and 2.
    if (limit > 0) {
        sql += Texts::LIMIT_OFFSET;
    }
    const auto statement = createStatement(sql);
    statement->bindInt(0, minStatus);
    // Repeats the test above so that the binds match exactly the placeholders the text has.
    if (limit > 0) {
        statement->bindInt(1, limit);
        statement->bindInt(2, offset);
    }
    return readAll(*statement);
}

std::shared_ptr<UsersList> UsersDAO::findAll() {
    Logger::trace("UsersDAO::findAll()");
    const auto statement = createStatement(Texts::SELECT_ALL);
    return readAll(*statement);
}

std::shared_ptr<UsersList> UsersDAO::readAll(sqlitepp::SqliteStatement& statement) {
    const auto cursor = openCursor(statement);
    auto rows = std::make_shared<UsersList>();
    while (cursor->next()) {
        // The unique_ptr holds the row until the list takes it, so a throwing read frees it.
        auto row = std::make_unique<Users>();
        read(*cursor, *row);
        rows->push_back(row.release());
    }
    return rows;
}

// Indexes follow the CREATE TABLE order: id, status, trigger, hv_user_id, register_datetime,
// update_datetime, version_no.
void UsersDAO::read(const sqlitepp::SqliteCursor& cursor, Users& row) {
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setTrigger(cursor.getInt(2));
    row.setHvUserId(cursor.getInt(3));
    row.setRegisterDatetime(cursor.getString(4));
    row.setUpdateDatetime(cursor.getString(5));
    row.setVersionNo(cursor.getInt(6));
}

void UsersDAO::insert(const Users& row) {
    Logger::trace("UsersDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    statement->bindInt(0, row.getStatus());
    statement->bindInt(1, row.getHvUserId());
    execute(*statement);
}

void UsersDAO::update(const Users& row) {
    Logger::trace("UsersDAO::update()");
    const auto statement = createStatement(Texts::UPDATE);
    statement->bindInt(0, row.getStatus());
    statement->bindInt(1, row.getTrigger());
    statement->bindInt(2, row.getId());
    execute(*statement);
}

void UsersDAO::save(const Users& row) {
    // Ids of 0 or less mean the row is not stored, so a negative id is inserted.
    if (row.getId() <= 0) {
        insert(row);
    } else {
        update(row);
    }
}

void UsersDAO::remove(int32_t id) {
    Logger::trace("UsersDAO::remove()");
    // Refused before any statement is prepared.
    if (id <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION("Remove Invalid argment [id is null]", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
