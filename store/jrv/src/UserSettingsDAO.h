// Data access to table user_settings (file data/users/<usersId>/user_settings).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/UserSettings.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// Reads and writes settings rows of the file the object was opened on. No argument is
// refused. Finders return a new row, the fresh one (id 0, default zone) when nothing
// matched, and the lowest id among several.
class UserSettingsDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    std::shared_ptr<UserSettings> findByUsersId(int32_t usersId);
    std::shared_ptr<UserSettings> findById(int32_t id);

    // update when the row's id is not 0, else insert.
    void save(const UserSettings& row);
    // Inserts the users id and the setting text; the row keeps id 0.
    void insert(const UserSettings& row);
    // Stores the row under its id; no such row changes nothing.
    void update(const UserSettings& row);
    void remove(int32_t id);

  private:
    // The SQL of its statements, in its source.
    struct Texts;

    std::shared_ptr<UserSettings> findFirst(const char* sql, int32_t value);
    static void bindRow(sqlitepp::SqliteStatement& statement, const UserSettings& row);
    static void read(const sqlitepp::SqliteCursor& cursor, UserSettings& row);
};

}  // namespace Qmsy::DB
