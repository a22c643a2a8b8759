// Data access to table log, kept in monthly files (data/log/YYYYMM/<users id> and .../system).
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/Log.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// An owning list of log rows.
using LogList = boost::ptr_vector<Log>;

// Reads one month's file together with the files attached to the same connection (the
// previous month's), and writes rows into the open file only. Queries name the table as
// "/*schema*/log" and are turned into a union over the open file and every attached one;
// order and paging run inside SQLite over that union. The caller opens the file, then
// attaches, then queries: open → attach → count/list/write.
//
// Filters: type and level are lower bounds; days is a signed number of days, negative for
// a window into the past (-7: rows updated after the local time seven days ago).
class LogDAO : public AbstractBaseDAO {
  public:
    // The n-th attached file (from 1) is the schema "as_<n>".
    static constexpr char ALIAS_PREFIX[] = "as";

    using AbstractBaseDAO::AbstractBaseDAO;

    // Forgets the attached files, then opens as AbstractBaseDAO::open does. A call with
    // the path already open keeps the connection and its attachments, so it is meant only
    // for changing files.
    void open(const std::string& path) override;
    std::string createTableSql() const override;
    std::string tableName() const override;
    // The history index: user id, update time, type and level, which the history's
    // conditions and order read without touching the table.
    std::vector<std::string> createIndexSql(const std::string& schema) const override;

    // Attaches the file at `path` under the next schema name; nothing happens when no file
    // exists there. The attached file's table is neither checked nor created; when it is
    // there, it gets the history index as an opened file does (createIndexes). Throws
    // boost::filesystem::filesystem_error when the existence test fails, and the retried
    // statement's QueryException (the path then stays in the list until the next open).
    void attach(const std::string& path);
    // The files attached since the last open, in attach order. For tests only.
    const std::vector<std::string>& getAttachedPaths() const noexcept { return attached_; }

    // `sql` with every "/*schema*/" removed, followed, per attached file, by " UNION " and
    // `sql` with the placeholder replaced by the file's schema and a point. Equal rows of
    // different parts come out once: for row lists, which differ at least in id and times.
    std::string unionize(const std::string& sql) const;
    // As unionize, joined by " UNION ALL ", so that every part's row survives: for counts,
    // where two files may give the same number.
    std::string unionizeAll(const std::string& sql) const;

    // Rows of the user over the open and the attached files.
    int32_t countForUser(int32_t usersId, int32_t type, int32_t level, int32_t days);
    // countForUser, limited to rows updated at or after `since` (any text SQLite's
    // datetime() reads, "YYYY-MM-DD HH:MM:SS"; bound, never formatted) unless it is empty.
    int32_t countForUserSince(int32_t usersId, int32_t type, int32_t level,
                              const std::string& since, int32_t days);
    // Rows of every user.
    int32_t countAll(int32_t type, int32_t level, int32_t days);
    // The user's rows newest first (update time, then id, descending); `limit` rows after
    // skipping `offset` when `limit` is above 0, every row otherwise.
    std::shared_ptr<LogList> listForUser(int32_t usersId, int32_t type, int32_t level,
                                         int32_t limit, int32_t offset, int32_t days);
    // As listForUser, over every user's rows.
    std::shared_ptr<LogList> listAll(int32_t type, int32_t level, int32_t limit, int32_t offset,
                                     int32_t days);

    // The row with that id in the open file (attached files are not searched: ids are given
    // per file). Throws SelectException "ID IS NULL" for an id of 0 or less.
    std::shared_ptr<Log> findById(int32_t id);

    // Inserts the row into the open file with both date-times the database's local time and
    // version 1. user id and line below 1, and empty process, file and function, are stored
    // as NULL. The row keeps id 0.
    void insert(const Log& row);
    // Stores every column but the register time into the open file's row with the row's id,
    // sets the update time to now and raises the version by one. Throws UpdateException
    // (empty message) when no such row exists.
    void update(const Log& row);
    // insert when the row's id is 0 or less, else update.
    void save(const Log& row);
    // Deletes the open file's row with that id. Throws UpdateException
    // "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    std::string joinParts(const std::string& sql, const char* joiner) const;
    // The sum of column 0 over the rows of `sql`, with `since` bound once per part when set.
    int32_t sumCounts(const std::string& sql, const std::string& since);
    // The rows of the union of `sql`, newest first, paged when `limit` is above 0.
    std::shared_ptr<LogList> listNewestFirst(const std::string& sql, int32_t limit, int32_t offset);
    std::shared_ptr<LogList> readAll(sqlitepp::SqliteStatement& statement);
    static void read(const sqlitepp::SqliteCursor& cursor, Log& row);
    // Binds the number and the texts that a write stores, NULL for the absent ones.
    static void bindColumns(sqlitepp::SqliteStatement& statement, const Log& row);

    std::vector<std::string> attached_;
};

}  // namespace Qmsy::DB
