// Data access to table calendar_link (file data/users/<usersId>/calendar_link).
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/CalendarLink.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// An owning list of calendar-link rows.
using CalendarLinkList = boost::ptr_vector<CalendarLink>;

// Reads and writes calendar-link rows of the file the object was opened on. Ids and type
// texts are always bound, so each is compared as its exact text. A list of ids longer than
// one statement takes is carried out in several statements with the outcome of one; a
// caller that needs a list's deletes to be atomic runs them in one transaction.
class CalendarLinkDAO : public AbstractBaseDAO {
  public:
    // The most ids bound to one statement, well below SQLite's smallest parameter limit.
    static constexpr size_t MAX_IDS_PER_STATEMENT = 500;

    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // Every row, in the order SQLite delivers them.
    std::shared_ptr<CalendarLinkList> findAll();
    // The row with that id (id 0 when none). Throws SelectException with an empty message
    // when two rows match.
    std::shared_ptr<CalendarLink> findById(int32_t id);
    // The user's row of that type and link id; throws as findById.
    std::shared_ptr<CalendarLink> findByLinkId(int32_t usersId, const std::string& linkType,
                                               const std::string& linkId);
    // The user's rows of that type and peer id, in the order SQLite delivers them.
    std::shared_ptr<CalendarLinkList> findByPearId(int32_t usersId, const std::string& linkType,
                                                   const std::string& pearId);
    // Appends each distinct link id of the user's rows of that type to `ids`, which keeps
    // what it held.
    void findLinkIds(int32_t usersId, const std::string& linkType, std::vector<std::string>& ids);
    // Appends to `ids`, once each, the ids linked with `id` in either direction: the link id
    // of the rows of `firstType` whose peer id is `id`, and the peer id of the rows of
    // `secondType` whose link id is `id`.
    void findLinkedIds(int32_t usersId, const std::string& firstType, const std::string& secondType,
                       const std::string& id, std::vector<std::string>& ids);
    // True when one of the user's rows with that start_tz has one of the link ids; false for
    // an empty list.
    bool existsByLinkIds(int32_t usersId, const std::vector<std::string>& linkIds,
                         const std::string& startTz);

    // update when the row's id is not 0, else insert.
    void save(const CalendarLink& row);
    // Inserts every column but id and version_no; the row keeps id 0.
    void insert(const CalendarLink& row);
    // Stores the row under its id; version_no is kept. Throws UpdateException
    // "remove invalid argment [id is null]", writing nothing, when no row has that id.
    void update(const CalendarLink& row);
    // Each throws UpdateException "remove invalid argment [id is null]" for an argument of 0
    // or less.
    void remove(int32_t id);
    void removeByUsersId(int32_t usersId);
    // Deletes the user's rows of that type whose link id is one of `linkIds`. Throws
    // UpdateException "remove invalid argment [id is null]" for an empty list.
    void removeByLinkId(int32_t usersId, const std::string& linkType,
                        const std::vector<std::string>& linkIds);
    void removeByLinkId(int32_t usersId, const std::string& linkType, const std::string& linkId);
    // As removeByLinkId, on the peer id.
    void removeByPearId(int32_t usersId, const std::string& linkType,
                        const std::vector<std::string>& pearIds);
    void removeByPearId(int32_t usersId, const std::string& linkType, const std::string& pearId);

  private:
    // The SQL of its statements and the source path its exceptions name, in its source.
    struct Texts;

    std::shared_ptr<CalendarLink> findOne(sqlitepp::SqliteStatement& statement);
    std::shared_ptr<CalendarLinkList> findList(sqlitepp::SqliteStatement& statement);
    void appendColumn(sqlitepp::SqliteStatement& statement, std::vector<std::string>& ids);
    // Deletes the user's rows of that type whose `column` is one of `ids`, chunk by chunk.
    void removeByIds(const char* column, int32_t usersId, const std::string& linkType,
                     const std::vector<std::string>& ids);
    void removeOne(const std::string& sql, int32_t value);
    static void bindRow(sqlitepp::SqliteStatement& statement, const CalendarLink& row);
    static void read(const sqlitepp::SqliteCursor& cursor, CalendarLink& row);
};

}  // namespace Qmsy::DB
