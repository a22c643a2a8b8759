// Data access to table auth (file data/users/<usersId>/auth).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/Auth.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// Reads and writes the OAuth token rows of the file the object was opened on; a user has at
// most one. Finders return a new row, id 0 when nothing matched. Japanese messages are MS932.
class AuthDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Throws SelectException "ID IS NULL" for an id of 0 or less.
    std::shared_ptr<Auth> findById(int32_t id);
    // The user's one row. Throws SelectException "引数が不正です。" for a users id of 0 or
    // less and "2つ以上のデータを取得しました" when the user has two rows.
    std::shared_ptr<Auth> findByUsersId(int32_t usersId);

    // update when the row's id is not 0, else insert.
    void save(const Auth& row);
    // Inserts the row; the row keeps id 0.
    void insert(const Auth& row);
    // Stores the row under its id. Throws UpdateException "引数が不正です。", writing
    // nothing, when no row has that id.
    void update(const Auth& row);
    // Throws UpdateException "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    static void bindRow(sqlitepp::SqliteStatement& statement, const Auth& row);
    static void read(const sqlitepp::SqliteCursor& cursor, Auth& row);
};

}  // namespace Qmsy::DB
