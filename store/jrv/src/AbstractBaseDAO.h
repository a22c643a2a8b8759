// Base of the data-access classes: one SQLite connection, its table and the retry rule.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/SqliteConnection.h"
#include "store/SqliteCursor.h"
#include "store/SqliteStatement.h"

namespace Qmsy::DB {

// Points at one database file at a time, opened on first use, and creates the class's
// table in a file that lacks it (an existing table is never altered). A derived class
// names its table (tableName) and gives its CREATE TABLE statement (createTableSql); its
// finders and writers prepare statements with createStatement, bind every value that
// comes from outside, and read rows with openCursor. Prepare, exec and write steps run
// under sqlitepp::RetryRule. Writes belong inside a WriteTransaction.
class AbstractBaseDAO {
  public:
    AbstractBaseDAO() = default;
    // Keeps `path` without opening it.
    explicit AbstractBaseDAO(std::string path);
    virtual ~AbstractBaseDAO() = default;
    AbstractBaseDAO(const AbstractBaseDAO&) = delete;
    AbstractBaseDAO& operator=(const AbstractBaseDAO&) = delete;

    // Points the object at the file at `path`: an empty path changes nothing, the path
    // already held only checks the table if that is not done yet; another path closes the file held
    // so far (discarding a transaction left open on it), opens the new one and checks its table.
    // Throws sqlitepp::ConnectionException or the table check's exception; after a failure the
    // object is closed and remembers no path, so the next open tries again.
    virtual void open(const std::string& path);
    // As open, but a missing table is left to the caller, who creates it inside its own
    // write transaction with createTableInTransaction (a new file then costs one
    // transaction, not two). The path already held changes nothing.
    void openForWrite(const std::string& path);
    // The connection, opening the remembered path first when no handle is set. Throws as
    // open does, and sqlitepp::ConnectionException when no path is remembered.
    virtual sqlitepp::SqliteConnection& getConnection();
    // The table's complete CREATE TABLE statement.
    virtual std::string createTableSql() const = 0;
    // The table's name, one of the system's table-name constants.
    virtual std::string tableName() const = 0;
    // The table's "CREATE INDEX IF NOT EXISTS" statements with `schema` ("" or an attached
    // file's schema name and a point) before each index name; none by default.
    virtual std::vector<std::string> createIndexSql(const std::string& /*schema*/) const {
        return {};
    }

    // For tests only.
    const std::string& getDbPath() const noexcept { return dbPath_; }
    bool isTableChecked() const noexcept { return tableChecked_; }

    // A new prepared statement of `sql`, owned by the caller. Retried.
    std::unique_ptr<sqlitepp::SqliteStatement> createStatement(const std::string& sql);
    // Runs `sql` without reading results. Retried.
    void executeStatement(const std::string& sql);
    // Steps a prepared write statement once. Retried.
    void execute(sqlitepp::SqliteStatement& statement);
    // A new cursor over `statement`, owned by the caller and destroyed before the statement.
    std::unique_ptr<sqlitepp::SqliteCursor> openCursor(sqlitepp::SqliteStatement& statement);

    // "BEGIN IMMEDIATE TRANSACTION": takes the write lock at once, so that a transaction
    // never has to upgrade a read lock while another program writes.
    void beginTransaction();
    // "END TRANSACTION".
    void endTransaction();
    // "COMMIT TRANSACTION".
    void commitTransaction();
    // "ROLLBACK TRANSACTION".
    void rollbackTransaction();
    // Ends a transaction that failed: rolls it back when one is open on the handle; when
    // the rollback itself fails, closes the handle, which discards the transaction and
    // releases the file's lock (the next use opens the same file again).
    void abandonTransaction() noexcept;

    // Creates the table when the file lacks it, then its indexes (createIndexes), once per
    // file in the object's life: re-pointed at a file it has checked before, the object does
    // not check again (unless a rollback may have undone the table's creation). A process that
    // serves one request thus checks each file's table at most once.
    void ensureTable();
    // Runs createIndexSql(schema), each statement under the retry rule, so that a file whose
    // table another program made gets the indexes too. An index is only an aid to reading:
    // one that cannot be made (a file this program may only read, a lock held past the
    // retries) is logged at warning level and the file is used without it.
    void createIndexes(const std::string& schema);
    // True when the file has a table named `name`; with `schema` (an attached file's schema name
    // and a point), when that attached file has it.
    bool tableExists(const std::string& name, const std::string& schema = "");
    // Creates the table when the file lacks it. The first look takes the schema the
    // connection reads (no statement of its own); when that shows no table, the check is made
    // again by a query once the write lock is held, so that two programs creating the same
    // table at once both succeed.
    void createTableIfMissing();
    // Creates the table when the file lacks it, then its indexes (createIndexes). REQUIRES: a
    // write transaction open on the file, so the check and the creation are one step for every
    // program.
    void createTableInTransaction();

    // True when "SELECT count(*) FROM <table> WHERE <condition>" counts rows. `table` is
    // one of the system's table-name constants; `condition` is fixed text whose "?"
    // placeholders receive `texts`, in order.
    bool exists(const std::string& table, const std::string& condition,
                const std::vector<std::string>& texts = {});

    // The placeholders of an IN clause for `texts`: "?" per text joined by ",", empty for
    // none. The caller binds the texts in order after the parameters before them.
    static std::string quoteList(const std::vector<std::string>& texts);

  private:
    // The first row's column 0 of `sql` with `texts` bound is above 0.
    bool countsRows(const std::string& sql, const std::vector<std::string>& texts);
    // Closes the file held so far and remembers `path`, its table not yet checked.
    void switchTo(const std::string& path);
    // Opens the remembered path and, when `checkTable`, checks its table (ensureTable). After a
    // failure the object is closed and remembers no path.
    void openHandle(bool checkTable = true);
    // Creates the table's indexes and marks the file's table checked.
    void markChecked();
    // Creates the table when the file lacks it (the check and the creation in the caller's
    // transaction).
    void createTable();

    bool tableChecked_ = false;
    std::string dbPath_;
    // The files whose table the object has checked (or made).
    std::unordered_set<std::string> checkedPaths_;
    sqlitepp::SqliteConnection connection_;
};

}  // namespace Qmsy::DB
