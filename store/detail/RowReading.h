// Reading the result rows of a finder into row objects.
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <memory>

#include "store/SqliteCursor.h"
#include "store/SqliteException.h"

namespace Qmsy::DB::detail {

// The first row of `cursor` read by `read(cursor, row)` into a new Row; a new Row (id 0)
// when the result is empty. Further rows are not stepped.
template <typename Row, typename Read>
std::shared_ptr<Row> readFirst(sqlitepp::SqliteCursor& cursor, Read read) {
    auto row = std::make_shared<Row>();
    if (cursor.next()) {
        read(cursor, *row);
    }
    return row;
}

// As readFirst, but the result is stepped to its end, and a second row throws
// SelectException with `secondRowMessage`.
template <typename Row, typename Read>
std::shared_ptr<Row> readOnly(sqlitepp::SqliteCursor& cursor, Read read,
                              const char* secondRowMessage) {
    auto row = std::make_shared<Row>();
    bool found = false;
    while (cursor.next()) {
        if (found) {
            throw SelectException(secondRowMessage);
        }
        read(cursor, *row);
        found = true;
    }
    return row;
}

// Every row of `cursor`, each read into a new Row of the owning list.
template <typename Row, typename Read>
std::shared_ptr<boost::ptr_vector<Row>> readAll(sqlitepp::SqliteCursor& cursor, Read read) {
    auto rows = std::make_shared<boost::ptr_vector<Row>>();
    while (cursor.next()) {
        auto row = std::make_unique<Row>();
        read(cursor, *row);
        rows->push_back(row.release());
    }
    return rows;
}

}  // namespace Qmsy::DB::detail
