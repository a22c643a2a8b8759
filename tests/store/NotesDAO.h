// A data-access class over a small table, for the tests of the data-access base.
#pragma once

#include <string>

#include "store/jrv/src/AbstractBaseDAO.h"

namespace QmsyTest {

class NotesDAO : public Qmsy::DB::AbstractBaseDAO {
  public:
    static constexpr char CREATE_SQL[] = "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)";

    using AbstractBaseDAO::AbstractBaseDAO;
    std::string createTableSql() const override { return CREATE_SQL; }
    std::string tableName() const override { return "notes"; }

    // Inserts one row with the body bound.
    void insert(const std::string& body) {
        const auto statement = createStatement("INSERT INTO notes(body) VALUES(?)");
        statement->bindText(0, body);
        execute(*statement);
    }
};

}  // namespace QmsyTest
