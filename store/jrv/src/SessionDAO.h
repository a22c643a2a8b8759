// Data access to table session (file data/users/session).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/Session.h"
#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

// Reads and writes session rows on the file the object was opened on. Column session_id
// holds the digest of the session id (Session::digestOf), never the id itself. Finders
// return a new row, with id 0 when nothing matched, never an empty pointer; of several
// matching rows the one with the lowest id is taken. No operation opens a transaction.
class SessionDAO : public AbstractBaseDAO {
  public:
    static constexpr char TABLE_NAME[] = "session";
    // The contents' key under which the console once kept the outcome of the last Google
    // authorisation of any page; it keeps one per page now. Dropped from the contents as a row
    // is read, so the row's next write leaves it out.
    static constexpr char RETIRED_OUTCOME_KEY[] = "oauthOutcome";

    using AbstractBaseDAO::AbstractBaseDAO;

    std::string createTableSql() const override;
    std::string tableName() const override;

    // The row whose stored digest is that of `sessionId`; a found row carries `sessionId`.
    // Throws SelectException "session_id is empty." for the empty text.
    std::shared_ptr<Session> findBySessionId(const std::string& sessionId);
    // Throws SelectException "users_id is NULL." for a users id of 0 or less.
    std::shared_ptr<Session> findByUsersId(int32_t usersId);
    // Throws SelectException "ID IS NULL" for an id of 0 or less.
    std::shared_ptr<Session> findById(int32_t id);

    // insert when the row's id is 0 or less, else update.
    void save(const Session& row);
    // Inserts users id, session id digest and contents; the row keeps id 0.
    void insert(const Session& row);
    // Stores users id, session id digest and contents under the row's id; an id that is not
    // stored changes nothing.
    void update(const Session& row);
    // Deletes the row with that id. Throws UpdateException
    // "Remove Invalid argment [id is null]" for an id of 0 or less.
    void remove(int32_t id);

    // The string members of a JSON object; members of other types are dropped and text after
    // the object is ignored. Throws Qmsy::Exception (code 0) with the parser's
    // "syntax error at line N near: ..." text, or "root is not object.".
    static Session::Contents contentsFromJson(const std::string& json);
    // One compact JSON object of string members in key order; "{}" for no contents.
    static std::string contentsToJson(const Session::Contents& contents);

  private:
    // The SQL of its statements, in its source.
    struct Texts;

    std::string selectWhere(const char* condition) const;
    // The first row matching `condition` with `value` bound. Throws SelectException
    // `refusal` for a value of 0 or less.
    std::shared_ptr<Session> findByNumber(const char* condition, int32_t value,
                                          const char* refusal);
    // Reads the first result row of `statement` (with no changes remembered, without
    // RETIRED_OUTCOME_KEY), or gives a fresh row at the end of rows.
    std::shared_ptr<Session> readRow(sqlitepp::SqliteStatement& statement);
    static void bindRow(sqlitepp::SqliteStatement& statement, const Session& row);
};

}  // namespace Qmsy::DB
