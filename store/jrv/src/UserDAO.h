// Data access to table user (file data/users/<usersId>/user).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/User.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// Reads and writes calendar-account rows of the file the object was opened on. Finders
// return a new row, id 0 when nothing matched.
class UserDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Throws SelectException "ID IS NULL" for an id of 0 or less.
    std::shared_ptr<User> findById(int32_t id);
    // The first row with status 10 as SQLite delivers the rows.
    std::shared_ptr<User> findCurrent();

    // update when the row's id is not 0, else insert.
    void save(const User& row);
    // Inserts every column but id and version_no; the row keeps id 0.
    void insert(const User& row);
    // Stores the row under its id; version_no is kept. Throws UpdateException
    // "引数が不正です。" (MS932), writing nothing, when no row has that id.
    void update(const User& row);
    // Throws UpdateException "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    std::shared_ptr<User> findFirst(const char* sql, int32_t value);
    static void bindRow(sqlitepp::SqliteStatement& statement, const User& row);
    static void read(const sqlitepp::SqliteCursor& cursor, User& row);
};

}  // namespace Qmsy::DB
