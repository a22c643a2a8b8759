// Data access to table calendar (file data/users/<usersId>/calendar).
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "store/Calendar.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// An owning list of calendar rows.
using CalendarList = boost::ptr_vector<Calendar>;

// Reads and writes calendar rows of the file the object was opened on. Finders of one row
// return a new row, id 0 when nothing matched. Japanese messages are MS932.
class CalendarDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Every row, in the order SQLite delivers them.
    std::shared_ptr<CalendarList> findAll();
    // Each throws SelectException "引数が不正です。" for an argument of 0 or less and
    // "2つ以上のデータを取得しました" when two rows match.
    std::shared_ptr<Calendar> findById(int32_t id);
    std::shared_ptr<Calendar> findByUsersId(int32_t usersId);

    // update when the row's id is not 0, else insert.
    void save(const Calendar& row);
    // Inserts status, users id, data and cache with the database's local time as both
    // date-times; the row keeps id 0.
    void insert(const Calendar& row);
    // Stores status, users id, data and cache under the row's id and sets the update time.
    // Throws UpdateException with an empty message, writing nothing, when no row has that id.
    void update(const Calendar& row);
    // Each throws UpdateException "引数が不正です。" for an argument of 0 or less.
    void remove(int32_t id);
    void removeByUsersId(int32_t usersId);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    std::shared_ptr<Calendar> findOne(const char* sql, int32_t value);
    void removeWhere(const char* sql, int32_t value);
    static void bindRow(sqlitepp::SqliteStatement& statement, const Calendar& row);
    static void read(const sqlitepp::SqliteCursor& cursor, Calendar& row);
};

}  // namespace Qmsy::DB
