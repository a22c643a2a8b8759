/*
 * Maps the auth table onto Auth rows. The finders validate their argument, prepare one of the
 * Texts statements, bind the value and read rows through the RowReading helpers with read. The
 * writers bind through bindRow, and save picks insert or update from the row's id. read follows
 * the column order of CREATE_TABLE, while bindRow follows the five-column list shared by INSERT
 * and UPDATE, which leaves out id.
 */
#include "store/jrv/src/AuthDAO.h"

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"
#include "store/detail/RefusalTexts.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct AuthDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/AuthDAO";

    // The finders use SELECT *, and read takes columns by position, so the order here must match
    // read.
    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE auth(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, access_token TEXT, "
        "expires_in TEXT, refresh_token TEXT, token_type TEXT)";
    static constexpr char SELECT_BY_ID[] = "SELECT * FROM auth WHERE id = ? ORDER BY id ASC";
    static constexpr char SELECT_BY_USERS_ID[] = "SELECT * FROM auth WHERE users_id=?";
    static constexpr char INSERT[] =
        "INSERT INTO auth(users_id,access_token,expires_in,refresh_token,token_type) "
        "VALUES(?,?,?,?,?)";
    // The statement ends at WHERE; update appends its id condition.
    static constexpr char UPDATE[] =
        "UPDATE auth SET users_id=?,access_token=?,expires_in=?,refresh_token=?,token_type=?WHERE ";
    static constexpr char DELETE[] = "DELETE FROM auth WHERE id = ?";
};

std::string AuthDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string AuthDAO::tableName() const {
    return Auth::TABLE_NAME;
}

std::shared_ptr<Auth> AuthDAO::findById(int32_t id) {
    Logger::trace("AuthDAO::findById()");
    if (id <= 0) {
        // The id is refused before the database is touched.
        throw SelectException("ID IS NULL");
    }
    const auto statement = createStatement(Texts::SELECT_BY_ID);
    statement->bindInt(0, id);
    const auto cursor = openCursor(*statement);
    // readFirst stops after one row; id is the primary key, so there is at most one.
    return detail::readFirst<Auth>(*cursor, read);
}

std::shared_ptr<Auth> AuthDAO::findByUsersId(int32_t usersId) {
    Logger::trace("AuthDAO::findByUsersId()");
    if (usersId <= 0) {
        throw SelectException(detail::INVALID_ARGUMENT);
    }
    const auto statement = createStatement(Texts::SELECT_BY_USERS_ID);
    statement->bindInt(0, usersId);
    const auto cursor = openCursor(*statement);
    // users_id is not unique in the schema, so readOnly steps to the end to detect a second row
    // for the user.
    return detail::readOnly<Auth>(*cursor, read, detail::MORE_THAN_ONE_ROW);
}

void AuthDAO::read(const sqlitepp::SqliteCursor& cursor, Auth& row) {
    // The positions follow the CREATE_TABLE column order, because the row came from SELECT *.
    row.setId(cursor.getInt(0));
    row.setUsersId(cursor.getInt(1));
    row.setAccessToken(cursor.getString(2));
    row.setExpiresIn(cursor.getString(3));
    row.setRefreshToken(cursor.getString(4));
    row.setTokenType(cursor.getString(5));
}

void AuthDAO::bindRow(sqlitepp::SqliteStatement& statement, const Auth& row) {
    // Indices 0 to 4 fill the five placeholders of INSERT and the five SET placeholders of UPDATE
    // alike; id is never bound.
    statement.bindInt(0, row.getUsersId());
    statement.bindText(1, row.getAccessToken());
    statement.bindText(2, row.getExpiresIn());
    statement.bindText(3, row.getRefreshToken());
    statement.bindText(4, row.getTokenType());
}

void AuthDAO::save(const Auth& row) {
    // Finders return id 0 when nothing matched, so saving such a result inserts a new row.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void AuthDAO::insert(const Auth& row) {
    Logger::trace("AuthDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindRow(*statement, row);
    execute(*statement);
}

void AuthDAO::update(const Auth& row) {
    Logger::trace("AuthDAO::update()");
    // The id is written into the SQL text. For example, id 12 gives "id=12", which serves both the
    // existence check and the UPDATE's WHERE.
    const std::string condition = formatSql("id=%d", row.getId());
    // An id of 0 throws without a query. Any other id runs the count query, and an id with no row
    // throws too.
    if (row.getId() == 0 || !exists(Auth::TABLE_NAME, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION(detail::INVALID_ARGUMENT, Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    bindRow(*statement, row);
    execute(*statement);
}

void AuthDAO::remove(int32_t id) {
    Logger::trace("AuthDAO::remove()");
    if (id <= 0) {
        // There is no existence check: deleting an absent id runs the statement and changes
        // nothing.
        QMSY_THROW_UPDATE_EXCEPTION("Remove Invalid argment [id is null]", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
