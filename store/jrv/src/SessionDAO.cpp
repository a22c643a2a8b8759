/*
 * Maps session rows between SQLite and Session objects. Each statement is the table name plus a
 * fragment from Texts, with values bound from index 0 and run through the base class's
 * createStatement, openCursor and execute. Finders end in readRow, which fills a fresh Session
 * from the first result row, strips RETIRED_OUTCOME_KEY and marks it stored. Writers share
 * bindRow, which fills the first three placeholders with users id, digest and JSON contents, so
 * update only adds the id as the fourth. Contents are kept as one JSON object of string members,
 * converted by contentsFromJson and contentsToJson.
 */
#include "store/jrv/src/SessionDAO.h"

#include <picojson.h>

#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/FormatInt.h"
#include "store/SqliteException.h"

namespace Qmsy::DB {

// Each fragment is appended straight after the table name, so it starts with the space or
// parenthesis the joined SQL needs; selectWhere(BY_ID) gives "SELECT * FROM session WHERE id = ?
// ORDER BY id ASC".
struct SessionDAO::Texts {
    static constexpr char CREATE_TABLE_REST[] =
        " (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, session_id TEXT NOT NULL,"
        " contents TEXT)";
    static constexpr char BY_SESSION_ID[] = " WHERE session_id = ? ORDER BY id ASC";
    static constexpr char BY_USERS_ID[] = " WHERE users_id = ? ORDER BY id ASC";
    static constexpr char BY_ID[] = " WHERE id = ? ORDER BY id ASC";
    static constexpr char INSERT_COLUMNS[] = "(users_id, session_id, contents) VALUES (?, ?, ?)";
    static constexpr char UPDATE_COLUMNS[] =
        " SET   users_id = ?, session_id = ?, contents = ? WHERE id = ?";
    static constexpr char DELETE_WHERE[] = " WHERE id=?";
};

std::string SessionDAO::createTableSql() const {
    return "CREATE TABLE " + tableName() + Texts::CREATE_TABLE_REST;
}

std::string SessionDAO::tableName() const {
    return TABLE_NAME;
}

std::string SessionDAO::selectWhere(const char* condition) const {
    return "SELECT * FROM " + tableName() + condition;
}

std::shared_ptr<Session> SessionDAO::findBySessionId(const std::string& sessionId) {
    if (sessionId.empty()) {
        throw SelectException("session_id is empty.");
    }
    const auto statement = createStatement(selectWhere(Texts::BY_SESSION_ID));
    // The column holds only the digest, so the lookup binds the digest of the given text, not the
    // text itself.
    statement->bindText(0, Session::digestOf(sessionId));
    auto row = readRow(*statement);
    // The row read back carries only the digest, so a found row gets the plain session id copied
    // in; the fresh row returned on no match is left as it is.
    if (row->getId() != 0) {
        row->setSessionId(sessionId);
    }
    return row;
}

std::shared_ptr<Session> SessionDAO::findByUsersId(int32_t usersId) {
    return findByNumber(Texts::BY_USERS_ID, usersId, "users_id is NULL.");
}

std::shared_ptr<Session> SessionDAO::findById(int32_t id) {
    return findByNumber(Texts::BY_ID, id, "ID IS NULL");
}

std::shared_ptr<Session> SessionDAO::findByNumber(const char* condition, int32_t value,
                                                  const char* refusal) {
    // Checked before any SQL is built; findById(0) throws SelectException "ID IS NULL" and
    // findByUsersId(-1) throws "users_id is NULL.".
    if (value <= 0) {
        throw SelectException(refusal);
    }
    const auto statement = createStatement(selectWhere(condition));
    statement->bindInt(0, value);
    return readRow(*statement);
}

std::shared_ptr<Session> SessionDAO::readRow(sqlitepp::SqliteStatement& statement) {
    const auto cursor = openCursor(statement);
    auto row = std::make_shared<Session>();
    // With no result row the fresh Session (id 0) is returned without markStored, which is how a
    // miss shows.
    if (!cursor->next()) {
        return row;
    }
    row->setId(cursor->getInt(0));
    row->setUsersId(cursor->getInt(1));
    row->setSessionIdDigest(cursor->getString(2));
    const std::string contents = cursor->getString(3);
    try {
        Session::Contents read = contentsFromJson(contents);
        read.erase(RETIRED_OUTCOME_KEY);
        row->setContents(read);
    } catch (const Qmsy::Exception&) {
        // A damaged column must not lock the user out: the next save writes valid contents.
        // The text itself stays out of the log.
        Logger::warn("SessionDAO::readRow() : unreadable session contents read as empty",
                     formatInt("id=%d", row->getId()));
    }
    // Also reached when the contents failed to parse, so such a row is returned as stored with the
    // contents it had when created.
    row->markStored();
    return row;
}

void SessionDAO::save(const Session& row) {
    // An id of 0 or less marks a row not yet stored, so a negative id is inserted rather than
    // updated.
    if (row.getId() <= 0) {
        insert(row);
    } else {
        update(row);
    }
}

void SessionDAO::insert(const Session& row) {
    const auto statement = createStatement("INSERT INTO " + tableName() + Texts::INSERT_COLUMNS);
    bindRow(*statement, row);
    execute(*statement);
}

void SessionDAO::update(const Session& row) {
    const auto statement = createStatement("UPDATE " + tableName() + Texts::UPDATE_COLUMNS);
    bindRow(*statement, row);
    // bindRow filled placeholders 0 to 2; index 3 is the id in the WHERE clause.
    statement->bindInt(3, row.getId());
    execute(*statement);
}

void SessionDAO::bindRow(sqlitepp::SqliteStatement& statement, const Session& row) {
    statement.bindInt(0, row.getUsersId());
    statement.bindText(1, row.getSessionIdDigest());
    statement.bindText(2, contentsToJson(row.getContents()));
}

void SessionDAO::remove(int32_t id) {
    if (id <= 0) {
        // Refused before any statement is prepared, so an id of 0 or less never reaches the
        // database.
        throw UpdateException("Remove Invalid argment [id is null]");
    }
    const auto statement = createStatement("DELETE FROM " + tableName() + Texts::DELETE_WHERE);
    statement->bindInt(0, id);
    execute(*statement);
}

Session::Contents SessionDAO::contentsFromJson(const std::string& json) {
    picojson::value root;
    const std::string error = picojson::parse(root, json);
    if (!error.empty()) {
        throw Qmsy::Exception(error, 0);
    }
    if (!root.is<picojson::object>()) {
        throw Qmsy::Exception("root is not object.", 0);
    }
    Session::Contents contents;
    for (const auto& [key, value] : root.get<picojson::object>()) {
        // For {"a":"x","b":1,"c":{}} only a=x is kept; the number and the nested object are
        // skipped without an error.
        if (value.is<std::string>()) {
            contents.emplace(key, value.get<std::string>());
        }
    }
    return contents;
}

std::string SessionDAO::contentsToJson(const Session::Contents& contents) {
    picojson::object object;
    for (const auto& [key, value] : contents) {
        object.emplace(key, picojson::value(value));
    }
    return picojson::value(object).serialize();
}

}  // namespace Qmsy::DB
