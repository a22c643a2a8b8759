#include "store/jrv/src/LogDAO.h"

#include <sqlite3.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/SqliteException.h"
#include "store/detail/LocatedThrow.h"

namespace Qmsy::DB {

struct LogDAO::Texts {
    // The source path that QMSY_THROW_UPDATE_EXCEPTION names in update and remove.
    static constexpr char SOURCE_PATH[] = "jrv/src/LogDAO";

    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE log (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, user_id "
        "INTEGER, type INTEGER DEFAULT 0, level INTEGER DEFAULT 0, code TEXT, message TEXT, "
        "register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, process TEXT, line "
        "INTEGER, file TEXT, function TEXT, version_no INTEGER DEFAULT 1)";

    // The %s takes a schema with its point, or an empty text: "as_1." gives the index
    // as_1.log_history on that file's log, "" gives log_history in the open file.
    static constexpr char CREATE_HISTORY_INDEX[] =
        "CREATE INDEX IF NOT EXISTS %slog_history ON log(user_id, update_datetime, type, level)";

    static constexpr char SCHEMA_MARK[] = "/*schema*/";
    static constexpr char ATTACH[] = "ATTACH '%q' AS %q_%d";
    static constexpr char SCHEMA_NAME[] = "%q_%d.";

    static constexpr char COUNT[] = "SELECT count(*) FROM /*schema*/log WHERE ";
    static constexpr char ROWS[] = "SELECT * FROM /*schema*/log WHERE ";
    // Ends in " AND " so that TYPE_LEVEL_WINDOW can follow it directly in userFilter.
    static constexpr char USER_CONDITION[] = "/*schema*/log.user_id=%d AND ";
    // The window compares the rows' local times with a bound in local time.
    static constexpr char TYPE_LEVEL_WINDOW[] =
        "/*schema*/log.type>=%d AND /*schema*/log.level>=%d AND /*schema*/log.update_datetime > "
        "datetime('now', 'localtime', '%d days')";
    // Its one placeholder recurs in each part of the union, which is why sumCounts binds `since`
    // once per part.
    static constexpr char SINCE[] = " AND /*schema*/log.update_datetime >= datetime(?)";
    // Placed after the whole union, it orders the combined rows; its columns stay unqualified
    // because they name the union's result columns, not one file's.
    static constexpr char NEWEST_FIRST[] = " ORDER BY update_datetime DESC, id DESC";
    // The only placeholders of a list query, so listNewestFirst binds them at 0 and 1.
    static constexpr char LIMIT_OFFSET[] = " LIMIT ? OFFSET ?";

    static constexpr char SELECT_BY_ID[] =
        "SELECT * FROM log WHERE log.id=? ORDER BY update_datetime";
    // Both date-times come from SQLite's clock, so the ten placeholders are exactly the ten values
    // bindColumns fills.
    static constexpr char INSERT[] =
        "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,update_datetime,"
        "process,line,file,function) VALUES(?,?,?,?,?,?,datetime('now','localtime'),"
        "datetime('now','localtime'),?,?,?,?)";
    // Ends in WHERE so update can append its "id=<n>" condition; the id is formatted in, not
    // bound, leaving bindColumns' ten placeholders as the only ones.
    static constexpr char UPDATE[] =
        "UPDATE log SET status=?,user_id=?,type=?,level=?,code=?,message=?,"
        "update_datetime=datetime('now','localtime'),process=?,line=?,file=?,function=?,"
        "version_no=version_no+1 WHERE ";
    static constexpr char DELETE[] = "DELETE FROM log WHERE id=?";

    // The condition of a user's history. All values are numbers.
    static std::string userFilter(int32_t usersId, int32_t type, int32_t level, int32_t days) {
        return formatSql(USER_CONDITION, usersId) + formatSql(TYPE_LEVEL_WINDOW, type, level, days);
    }

    // The condition of the history of all users.
    static std::string allFilter(int32_t type, int32_t level, int32_t days) {
        return formatSql(TYPE_LEVEL_WINDOW, type, level, days);
    }
};

namespace {

void bindNull(sqlitepp::SqliteStatement& statement, int index) {
    // The wrapper's indexes count from 0 and SQLite's from 1, hence index + 1; the result code is
    // passed to checkResult.
    statement.checkResult(sqlite3_bind_null(statement.handle(), index + 1));
}

// A number above 0, else NULL.
void bindPositiveOrNull(sqlitepp::SqliteStatement& statement, int index, int32_t value) {
    if (value > 0) {
        statement.bindInt(index, value);
    } else {
        bindNull(statement, index);
    }
}

// A text that is not empty, else NULL.
void bindTextOrNull(sqlitepp::SqliteStatement& statement, int index, const std::string& text) {
    if (!text.empty()) {
        statement.bindText(index, text);
    } else {
        bindNull(statement, index);
    }
}

}  // namespace

void LogDAO::open(const std::string& path) {
    // Emptied before opening, so the new file's first attachment is numbered 1 again and joinParts
    // adds no parts for files of the previous connection.
    attached_.clear();
    AbstractBaseDAO::open(path);
}

std::string LogDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::vector<std::string> LogDAO::createIndexSql(const std::string& schema) const {
    return {formatSql(Texts::CREATE_HISTORY_INDEX, schema.c_str())};
}

std::string LogDAO::tableName() const {
    return Log::TABLE_NAME;
}

void LogDAO::attach(const std::string& path) {
    Logger::trace("LogDAO::attach()");
    if (!boost::filesystem::exists(path)) {
        return;
    }
    Logger::debug("LogDAO::attach()", path);
    // Pushed before numbering, so the size after the push is the new file's number: the second
    // attach gives schema as_2.
    attached_.push_back(path);
    const int number = static_cast<int>(attached_.size());
    executeStatement(formatSql(Texts::ATTACH, path.c_str(), ALIAS_PREFIX, number));
    const std::string schema = formatSql(Texts::SCHEMA_NAME, ALIAS_PREFIX, number);
    // The index is created only when the attached file has the table, since SQLite rejects CREATE
    // INDEX on a table that does not exist.
    if (tableExists(Log::TABLE_NAME, schema)) {
        createIndexes(schema);
    }
}

std::string LogDAO::unionize(const std::string& sql) const {
    return joinParts(sql, " UNION ");
}

std::string LogDAO::unionizeAll(const std::string& sql) const {
    return joinParts(sql, " UNION ALL ");
}

std::string LogDAO::joinParts(const std::string& sql, const char* joiner) const {
    // The first part reads the open file: removing the mark leaves plain "log" and "log.user_id".
    std::string text = boost::algorithm::replace_all_copy(sql, Texts::SCHEMA_MARK, "");
    // With two attached files a query becomes three parts joined by the joiner: the open file's,
    // then as_1's, then as_2's, in attach order.
    for (size_t n = 1; n <= attached_.size(); ++n) {
        text += joiner;
        text += boost::algorithm::replace_all_copy(
            sql, Texts::SCHEMA_MARK,
            formatSql(Texts::SCHEMA_NAME, ALIAS_PREFIX, static_cast<int>(n)));
    }
    return text;
}

int32_t LogDAO::countForUser(int32_t usersId, int32_t type, int32_t level, int32_t days) {
    Logger::trace("LogDAO::countForUser()");
    return sumCounts(unionizeAll(Texts::COUNT + Texts::userFilter(usersId, type, level, days)), "");
}

int32_t LogDAO::countForUserSince(int32_t usersId, int32_t type, int32_t level,
                                  const std::string& since, int32_t days) {
    Logger::trace("LogDAO::countForUserSince()");
    std::string sql = Texts::COUNT + Texts::userFilter(usersId, type, level, days);
    // The SINCE condition is added only for a non-empty `since`, the same test sumCounts makes
    // before binding, so placeholders and binds stay equal in number.
    if (!since.empty()) {
        sql += Texts::SINCE;
    }
    return sumCounts(unionizeAll(sql), since);
}

int32_t LogDAO::countAll(int32_t type, int32_t level, int32_t days) {
    Logger::trace("LogDAO::countAll()");
    return sumCounts(unionizeAll(Texts::COUNT + Texts::allFilter(type, level, days)), "");
}

int32_t LogDAO::sumCounts(const std::string& sql, const std::string& since) {
    const auto statement = createStatement(sql);
    if (!since.empty()) {
        // part runs from 0 to attached_.size(), one more than the attached files, because the open
        // file is a part too; with one attached file, `since` is bound at 0 and 1.
        for (size_t part = 0; part <= attached_.size(); ++part) {
            statement->bindText(static_cast<int>(part), since);
        }
    }
    const auto cursor = openCursor(*statement);
    int32_t total = 0;
    // UNION ALL yields one count row per file; with 3 in the open file and 3 in one attached file,
    // the rows 3 and 3 add up to 6.
    while (cursor->next()) {
        total += cursor->getInt(0);
    }
    return total;
}

std::shared_ptr<LogList> LogDAO::listForUser(int32_t usersId, int32_t type, int32_t level,
                                             int32_t limit, int32_t offset, int32_t days) {
    Logger::trace("LogDAO::listForUser()");
    return listNewestFirst(Texts::ROWS + Texts::userFilter(usersId, type, level, days), limit,
                           offset);
}

std::shared_ptr<LogList> LogDAO::listAll(int32_t type, int32_t level, int32_t limit, int32_t offset,
                                         int32_t days) {
    Logger::trace("LogDAO::listAll()");
    return listNewestFirst(Texts::ROWS + Texts::allFilter(type, level, days), limit, offset);
}

std::shared_ptr<LogList> LogDAO::listNewestFirst(const std::string& sql, int32_t limit,
                                                 int32_t offset) {
    std::string text = unionize(sql) + Texts::NEWEST_FIRST;
    // Without a positive limit neither LIMIT nor its binds are added, so offset is ignored and
    // every row comes back.
    if (limit > 0) {
        text += Texts::LIMIT_OFFSET;
    }
    const auto statement = createStatement(text);
    if (limit > 0) {
        statement->bindInt(0, limit);
        statement->bindInt(1, offset);
    }
    return readAll(*statement);
}

std::shared_ptr<Log> LogDAO::findById(int32_t id) {
    Logger::trace("LogDAO::findById()");
    if (id <= 0) {
        throw SelectException("ID IS NULL");
    }
    const auto statement = createStatement(Texts::SELECT_BY_ID);
    statement->bindInt(0, id);
    const auto cursor = openCursor(*statement);
    // With no matching row, the default-constructed row is returned rather than null.
    auto row = std::make_shared<Log>();
    if (cursor->next()) {
        read(*cursor, *row);
    }
    return row;
}

std::shared_ptr<LogList> LogDAO::readAll(sqlitepp::SqliteStatement& statement) {
    const auto cursor = openCursor(statement);
    auto rows = std::make_shared<LogList>();
    while (cursor->next()) {
        // Held by unique_ptr while read fills it, so a throw in read frees the row; the ptr_vector
        // owns it once pushed.
        auto row = std::make_unique<Log>();
        read(*cursor, *row);
        rows->push_back(row.release());
    }
    return rows;
}

void LogDAO::read(const sqlitepp::SqliteCursor& cursor, Log& row) {
    // SELECT * yields the columns in CREATE_TABLE order, so indexes 0 to 13 follow that order.
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setUserId(cursor.getInt(2));
    row.setType(cursor.getInt(3));
    row.setLevel(cursor.getInt(4));
    row.setCode(cursor.getString(5));
    row.setMessage(cursor.getString(6));
    row.setRegisterDatetime(cursor.getString(7));
    row.setUpdateDatetime(cursor.getString(8));
    row.setProcess(cursor.getString(9));
    row.setLine(cursor.getInt(10));
    row.setFile(cursor.getString(11));
    row.setFunction(cursor.getString(12));
    row.setVersionNo(cursor.getInt(13));
}

void LogDAO::bindColumns(sqlitepp::SqliteStatement& statement, const Log& row) {
    statement.bindInt(0, row.getStatus());
    // Index 1 is user_id; an id of 0 or less stores NULL, which no "user_id=%d" condition matches,
    // so such rows appear only in the history of all users.
    bindPositiveOrNull(statement, 1, row.getUserId());
    statement.bindInt(2, row.getType());
    statement.bindInt(3, row.getLevel());
    statement.bindText(4, row.getCode());
    statement.bindText(5, row.getMessage());
    bindTextOrNull(statement, 6, row.getProcess());
    bindPositiveOrNull(statement, 7, row.getLine());
    bindTextOrNull(statement, 8, row.getFile());
    bindTextOrNull(statement, 9, row.getFunction());
}

void LogDAO::insert(const Log& row) {
    Logger::trace("LogDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindColumns(*statement, row);
    execute(*statement);
}

void LogDAO::update(const Log& row) {
    Logger::trace("LogDAO::update()");
    // The same "id=<n>" text serves the existence test and UPDATE's WHERE, so both look at the
    // same row.
    const std::string condition = formatSql("id=%d", row.getId());
    // Tested before any write, so a missing row throws with nothing changed.
    if (row.getId() == 0 || !exists(Log::TABLE_NAME, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION("", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    bindColumns(*statement, row);
    execute(*statement);
}

void LogDAO::save(const Log& row) {
    if (row.getId() <= 0) {
        insert(row);
    } else {
        update(row);
    }
}

void LogDAO::remove(int32_t id) {
    Logger::trace("LogDAO::remove()");
    // Checked before preparing, so ids of 0 or less never reach SQLite.
    if (id <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION("Remove Invalid argment [id is null]", Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::DELETE);
    statement->bindInt(0, id);
    execute(*statement);
}

}  // namespace Qmsy::DB
