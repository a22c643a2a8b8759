// Data access to table users (file data/users/users).
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "store/Users.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// An owning list of users rows.
using UsersList = boost::ptr_vector<Users>;

// Reads and writes users rows on the file the object was opened on. Single rows come back
// as a new row (id 0 when none matched), never an empty pointer.
class UsersDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // The row with that id. Throws SelectException "ID IS NULL" for an id of 0 or less.
    std::shared_ptr<Users> findById(int32_t id);
    // The row with that groupware user number and the smallest id. Throws as findById.
    std::shared_ptr<Users> findByHvUserId(int32_t hvUserId);
    // The rows with synchronisation on (status 20) and that trigger, oldest update first.
    std::shared_ptr<UsersList> findSyncOnByTrigger(int32_t trigger);
    // The rows whose status is at least `minStatus`, in the table's own order; when `limit`
    // is above 0, at most `limit` of them after skipping `offset`.
    std::shared_ptr<UsersList> listByMinStatus(int32_t minStatus, int32_t limit, int32_t offset);
    // Every row, by id.
    std::shared_ptr<UsersList> findAll();

    // Inserts the row's status and groupware user number; trigger and version take their
    // column defaults and both date-times the database's local time. The row keeps id 0.
    void insert(const Users& row);
    // Stores status and trigger of the row with the row's id, and the update time.
    void update(const Users& row);
    // insert when the row's id is 0 or less, else update.
    void save(const Users& row);
    // Deletes the row with that id. Throws UpdateException
    // "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    std::shared_ptr<Users> findOne(const char* sql, int32_t value);
    std::shared_ptr<UsersList> readAll(sqlitepp::SqliteStatement& statement);
    static void read(const sqlitepp::SqliteCursor& cursor, Users& row);
};

}  // namespace Qmsy::DB
