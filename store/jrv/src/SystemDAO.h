// Data access to table system (file data/system/system).
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "store/System.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// An owning list of system rows.
using SystemList = boost::ptr_vector<System>;

// Reads and writes system rows on the file the object was opened on; no operation opens a
// transaction of its own. Single rows come back as a new row (id 0 when none matched),
// never an empty pointer; the finders take any argument (an empty code or an id of 0 simply
// finds nothing).
class SystemDAO : public AbstractBaseDAO {
  public:
    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Every row, in the order SQLite delivers them.
    std::shared_ptr<SystemList> findAll();
    // The row of that code. Throws SelectException "2つ以上のデータを取得しました" (MS932)
    // when more than one row matches.
    std::shared_ptr<System> findByCode(const std::string& code);
    // The row with that id. Throws SelectException (empty message) when more than one row
    // matches.
    std::shared_ptr<System> findById(int32_t id);

    // The stored value of the code; empty when there is no row.
    std::string getValue(const std::string& code);
    // Stores `value` under `code`: the code's row is updated (status and version kept), or
    // a new row inserted with status 0.
    void setValue(const std::string& code, const std::string& value);

    // update when the row's id is not 0, else insert.
    void save(const System& row);
    // Inserts status, code and value; the row keeps id 0.
    void insert(const System& row);
    // Stores status, code and value into the row with the row's id. Throws UpdateException
    // (empty message) when the id is 0 or no such row exists.
    void update(const System& row);
    // Deletes the row with that id. Throws UpdateException "remove invalid argment" for an
    // id of 0 or less.
    void remove(int32_t id);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    // The one row of `statement`; a second row throws SelectException `tooMany`.
    std::shared_ptr<System> readOne(sqlitepp::SqliteStatement& statement,
                                    const std::string& tooMany);
    static void read(const sqlitepp::SqliteCursor& cursor, System& row);
};

}  // namespace Qmsy::DB
