/*
 * Maps calendar_link rows, each of which links a link id to a pear id of given types for one user.
 * SQL is built at run time from Texts::TABLE. Methods that take lists of ids split them with
 * chunkAt into chunks of at most MAX_IDS_PER_STATEMENT; each chunk gets its IN placeholders from
 * quoteList and is bound after the statement's fixed parameters. The finders share findOne,
 * findList and appendColumn, which read through read. The writers share bindRow, and the deletes
 * go through removeOne or removeByIds.
 */
#include "store/jrv/src/CalendarLinkDAO.h"

#include <algorithm>

#include "runtime/Logger.h"
#include "store/FormatSql.h"
#include "store/detail/LocatedThrow.h"
#include "store/detail/RowReading.h"

namespace Qmsy::DB {

struct CalendarLinkDAO::Texts {
    static constexpr char SOURCE_PATH[] = "jrv/src/CalendarLinkDAO";
    // This is the one refusal message of the class. It is used for a bad id, a missing row on
    // update, and an empty id list.
    static constexpr char INVALID_ID[] = "remove invalid argment [id is null]";

    // read takes columns by position from SELECT *, so this column order must match read.
    static constexpr char CREATE_TABLE[] =
        "CREATE TABLE calendar_link(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, "
        "users_id INTEGER NOT NULL, link_id TEXT NOT NULL, link_type TEXT NOT NULL, pear_id TEXT "
        "NOT NULL, pear_type TEXT NOT NULL, update_tz TEXT, start_tz TEXT, end_tz TEXT, version_no "
        "INTEGER);";
    static constexpr char INSERT[] =
        "INSERT INTO calendar_link "
        "(status,users_id,link_id,link_type,pear_id,pear_type,update_tz,start_tz,end_tz) "
        "VALUES(?,?,?,?,?,?,?,?,?)";
    static constexpr char UPDATE[] =
        "UPDATE calendar_link SET status=?,users_id=?,link_id=?,link_type=?,pear_id=?,pear_type=?,"
        "update_tz=?,start_tz=?,end_tz=? WHERE ";

    // As a std::string it lets "SELECT * FROM " + Texts::TABLE concatenate; being inline, it needs
    // no definition outside the struct.
    static inline const std::string TABLE = CalendarLink::TABLE_NAME;
};

namespace {

// The ids from `begin`, at most MAX_IDS_PER_STATEMENT of them.
std::vector<std::string> chunkAt(const std::vector<std::string>& ids, size_t begin) {
    // The last chunk is clamped to the list's end. For example, 5 ids with a limit of 2 give
    // chunks of 2, 2 and 1.
    const size_t end = std::min(ids.size(), begin + CalendarLinkDAO::MAX_IDS_PER_STATEMENT);
    // Iterator arithmetic takes a signed difference, hence the casts from size_t.
    return std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(begin),
                                    ids.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

std::string CalendarLinkDAO::createTableSql() const {
    return Texts::CREATE_TABLE;
}

std::string CalendarLinkDAO::tableName() const {
    return CalendarLink::TABLE_NAME;
}

std::shared_ptr<CalendarLinkList> CalendarLinkDAO::findAll() {
    Logger::trace("CalendarLinkDAO::findAll()");
    const auto statement = createStatement("SELECT * FROM " + Texts::TABLE);
    return findList(*statement);
}

std::shared_ptr<CalendarLink> CalendarLinkDAO::findById(int32_t id) {
    Logger::trace("CalendarLinkDAO::findById()");
    const auto statement = createStatement("SELECT * FROM " + Texts::TABLE + " WHERE id=?");
    // The id is not validated here; no match yields a new row with id 0.
    statement->bindInt(0, id);
    return findOne(*statement);
}

std::shared_ptr<CalendarLink> CalendarLinkDAO::findByLinkId(int32_t usersId,
                                                            const std::string& linkType,
                                                            const std::string& linkId) {
    Logger::trace("CalendarLinkDAO::findByLinkId()");
    const auto statement = createStatement("SELECT * FROM " + Texts::TABLE +
                                           " WHERE users_id=? AND link_type=? AND link_id=?");
    statement->bindInt(0, usersId);
    statement->bindText(1, linkType);
    statement->bindText(2, linkId);
    // readOnly is given an empty message, so two matching rows throw SelectException with empty
    // text.
    return findOne(*statement);
}

std::shared_ptr<CalendarLinkList> CalendarLinkDAO::findByPearId(int32_t usersId,
                                                                const std::string& linkType,
                                                                const std::string& pearId) {
    Logger::trace("CalendarLinkDAO::findByPearId()");
    const auto statement = createStatement("SELECT * FROM " + Texts::TABLE +
                                           " WHERE users_id=? AND link_type=? AND pear_id=?");
    statement->bindInt(0, usersId);
    statement->bindText(1, linkType);
    statement->bindText(2, pearId);
    return findList(*statement);
}

void CalendarLinkDAO::findLinkIds(int32_t usersId, const std::string& linkType,
                                  std::vector<std::string>& ids) {
    Logger::trace("CalendarLinkDAO::findLinkIds()");
    const auto statement = createStatement("SELECT DISTINCT link_id FROM " + Texts::TABLE +
                                           " WHERE users_id=? AND link_type=?");
    statement->bindInt(0, usersId);
    statement->bindText(1, linkType);
    // DISTINCT makes each link id appear once in this result, but appendColumn adds to whatever
    // ids already holds.
    appendColumn(*statement, ids);
}

void CalendarLinkDAO::findLinkedIds(int32_t usersId, const std::string& firstType,
                                    const std::string& secondType, const std::string& id,
                                    std::vector<std::string>& ids) {
    Logger::trace("CalendarLinkDAO::findLinkedIds()");
    // For an id X, rows holding X as pear_id under firstType contribute their link_id, and rows
    // holding X as link_id under secondType contribute their pear_id. UNION removes duplicates
    // across both halves.
    const auto statement =
        createStatement("SELECT DISTINCT link_id AS id FROM " + Texts::TABLE +
                        " WHERE users_id=? AND link_type=? AND pear_id=?" + " UNION " +
                        "SELECT DISTINCT pear_id AS id FROM " + Texts::TABLE +
                        " WHERE users_id=? AND link_type=? AND link_id=?");
    // The six placeholders are bound 0 to 5 in the order they appear in the text, with usersId and
    // id repeated for the second half.
    statement->bindInt(0, usersId);
    statement->bindText(1, firstType);
    statement->bindText(2, id);
    statement->bindInt(3, usersId);
    statement->bindText(4, secondType);
    statement->bindText(5, id);
    appendColumn(*statement, ids);
}

bool CalendarLinkDAO::existsByLinkIds(int32_t usersId, const std::vector<std::string>& linkIds,
                                      const std::string& startTz) {
    Logger::trace("CalendarLinkDAO::existsByLinkIds()");
    // The users id is formatted into the SQL as an integer; only the texts are bound.
    const std::string users = formatSql("users_id=%d", usersId);
    // An empty list skips the loop and returns false. Each chunk runs its own count query, and the
    // first chunk that matches ends the search.
    for (size_t begin = 0; begin < linkIds.size(); begin += MAX_IDS_PER_STATEMENT) {
        // startTz goes first because start_tz=? comes before the IN list. For example, ids {a,b}
        // give texts {startTz,a,b} and "IN (?,?)".
        std::vector<std::string> texts{startTz};
        const std::vector<std::string> chunk = chunkAt(linkIds, begin);
        texts.insert(texts.end(), chunk.begin(), chunk.end());
        if (exists(Texts::TABLE,
                   users + " AND start_tz=? AND link_id IN (" + quoteList(chunk) + ")", texts)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<CalendarLink> CalendarLinkDAO::findOne(sqlitepp::SqliteStatement& statement) {
    const auto cursor = openCursor(statement);
    return detail::readOnly<CalendarLink>(*cursor, read, "");
}

std::shared_ptr<CalendarLinkList> CalendarLinkDAO::findList(sqlitepp::SqliteStatement& statement) {
    const auto cursor = openCursor(statement);
    return detail::readAll<CalendarLink>(*cursor, read);
}

void CalendarLinkDAO::appendColumn(sqlitepp::SqliteStatement& statement,
                                   std::vector<std::string>& ids) {
    const auto cursor = openCursor(statement);
    while (cursor->next()) {
        // Column 0 of each row is appended, so entries the caller put in ids are kept.
        ids.push_back(cursor->getString(0));
    }
}

void CalendarLinkDAO::read(const sqlitepp::SqliteCursor& cursor, CalendarLink& row) {
    // The positions follow the CREATE_TABLE column order; version_no is read but never written by
    // this class.
    row.setId(cursor.getInt(0));
    row.setStatus(cursor.getInt(1));
    row.setUsersId(cursor.getInt(2));
    row.setLinkId(cursor.getString(3));
    row.setLinkType(cursor.getString(4));
    row.setPearId(cursor.getString(5));
    row.setPearType(cursor.getString(6));
    row.setUpdateTz(cursor.getString(7));
    row.setStartTz(cursor.getString(8));
    row.setEndTz(cursor.getString(9));
    row.setVersionNo(cursor.getInt(10));
}

void CalendarLinkDAO::bindRow(sqlitepp::SqliteStatement& statement, const CalendarLink& row) {
    // Indices 0 to 8 fill the nine placeholders of INSERT and the nine SET placeholders of UPDATE;
    // id is never bound.
    statement.bindInt(0, row.getStatus());
    statement.bindInt(1, row.getUsersId());
    statement.bindText(2, row.getLinkId());
    statement.bindText(3, row.getLinkType());
    statement.bindText(4, row.getPearId());
    statement.bindText(5, row.getPearType());
    statement.bindText(6, row.getUpdateTz());
    statement.bindText(7, row.getStartTz());
    statement.bindText(8, row.getEndTz());
}

void CalendarLinkDAO::save(const CalendarLink& row) {
    // Finders return id 0 for no match, so saving such a result inserts.
    if (row.getId() != 0) {
        update(row);
    } else {
        insert(row);
    }
}

void CalendarLinkDAO::insert(const CalendarLink& row) {
    Logger::trace("CalendarLinkDAO::insert()");
    const auto statement = createStatement(Texts::INSERT);
    bindRow(*statement, row);
    execute(*statement);
}

void CalendarLinkDAO::update(const CalendarLink& row) {
    Logger::trace("CalendarLinkDAO::update()");
    // The id goes into the SQL text. For example, id 5 gives "id=5", used for the check and as the
    // UPDATE's WHERE.
    const std::string condition = formatSql("id=%d", row.getId());
    // An id of 0 throws without a query; any other id with no row throws after the count.
    if (row.getId() == 0 || !exists(Texts::TABLE, condition)) {
        QMSY_THROW_UPDATE_EXCEPTION(Texts::INVALID_ID, Texts::SOURCE_PATH);
    }
    const auto statement = createStatement(Texts::UPDATE + condition);
    bindRow(*statement, row);
    execute(*statement);
}

void CalendarLinkDAO::remove(int32_t id) {
    Logger::trace("CalendarLinkDAO::remove()");
    if (id <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION(Texts::INVALID_ID, Texts::SOURCE_PATH);
    }
    // No existence check is made: an absent id deletes nothing.
    removeOne("DELETE FROM " + Texts::TABLE + " WHERE id=?", id);
}

void CalendarLinkDAO::removeByUsersId(int32_t usersId) {
    Logger::trace("CalendarLinkDAO::removeByUsersId()");
    if (usersId <= 0) {
        QMSY_THROW_UPDATE_EXCEPTION(Texts::INVALID_ID, Texts::SOURCE_PATH);
    }
    // A single statement deletes every link the user has.
    removeOne("DELETE FROM " + Texts::TABLE + " WHERE users_id=?", usersId);
}

void CalendarLinkDAO::removeOne(const std::string& sql, int32_t value) {
    const auto statement = createStatement(sql);
    statement->bindInt(0, value);
    execute(*statement);
}

void CalendarLinkDAO::removeByLinkId(int32_t usersId, const std::string& linkType,
                                     const std::vector<std::string>& linkIds) {
    Logger::trace("CalendarLinkDAO::removeByLinkId()");
    // An empty list is refused, with the same message as a bad id, before any statement is
    // prepared.
    if (linkIds.empty()) {
        QMSY_THROW_UPDATE_EXCEPTION(Texts::INVALID_ID, Texts::SOURCE_PATH);
    }
    removeByIds("link_id", usersId, linkType, linkIds);
}

void CalendarLinkDAO::removeByLinkId(int32_t usersId, const std::string& linkType,
                                     const std::string& linkId) {
    // A single id is wrapped in a list and takes the same chunked path.
    removeByLinkId(usersId, linkType, std::vector<std::string>{linkId});
}

void CalendarLinkDAO::removeByPearId(int32_t usersId, const std::string& linkType,
                                     const std::vector<std::string>& pearIds) {
    Logger::trace("CalendarLinkDAO::removeByPearId()");
    if (pearIds.empty()) {
        QMSY_THROW_UPDATE_EXCEPTION(Texts::INVALID_ID, Texts::SOURCE_PATH);
    }
    removeByIds("pear_id", usersId, linkType, pearIds);
}

void CalendarLinkDAO::removeByPearId(int32_t usersId, const std::string& linkType,
                                     const std::string& pearId) {
    removeByPearId(usersId, linkType, std::vector<std::string>{pearId});
}

void CalendarLinkDAO::removeByIds(const char* column, int32_t usersId, const std::string& linkType,
                                  const std::vector<std::string>& ids) {
    // Each chunk is prepared and executed as its own DELETE. For example, 5 ids with a limit of 2
    // run three statements; if a later one fails, the earlier deletes stand unless the caller's
    // transaction is rolled back.
    for (size_t begin = 0; begin < ids.size(); begin += MAX_IDS_PER_STATEMENT) {
        const std::vector<std::string> chunk = chunkAt(ids, begin);
        // column is concatenated into the SQL, and its callers pass only "link_id" or "pear_id";
        // the ids themselves are bound.
        const auto statement = createStatement("DELETE FROM " + Texts::TABLE +
                                               " WHERE users_id=? AND link_type=? AND " + column +
                                               " IN (" + quoteList(chunk) + ")");
        statement->bindInt(0, usersId);
        statement->bindText(1, linkType);
        for (size_t i = 0; i < chunk.size(); ++i) {
            // The offset 2 skips the users_id and link_type placeholders that come before the IN
            // list.
            statement->bindText(static_cast<int>(i) + 2, chunk[i]);
        }
        execute(*statement);
    }
}

}  // namespace Qmsy::DB
