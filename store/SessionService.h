// The operations on the session rows that the console's login and session check use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/AbstractBaseService.h"
#include "store/Session.h"
#include "store/jrv/src/SessionDAO.h"

namespace Qmsy::Service {

// Keeps one session row per user in the single session file that every console process
// shares. Built only by the ServiceManager; nothing is opened before the first operation.
// Each operation holds the service's mutex. Sessions never expire: a login gives the row a
// new id and so ends every older cookie of the user.
class SessionService : public AbstractBaseService {
  public:
    SessionService() = default;

    // Inserts a row whose id is 0 or less (the object keeps its id; find the row again to
    // learn it). Else writes, onto the stored row as it is at that moment, the users id and
    // what `row` changed (Session::getChangedKeys, set or removed, contentsReplaced,
    // sessionIdChanged); the other contents and the session id stay as stored, whoever wrote
    // them. An id that is not stored changes nothing. One write transaction, rolled back when the
    // write fails. The caller marks the row stored (Session::markStored) once it has no more to
    // write.
    void saveSession(const DB::Session& row);
    // Stores `replacement` under `key` of the stored row of `row`, only while the table holds
    // there the value `row` holds (a key that `row` lacks matches nothing): the test and the
    // write are one write transaction, so of the requests that read the same value at most
    // one replaces it. True when it did; `row` then holds `replacement` as stored.
    // REQUIRES: the row is stored (id above 0).
    bool replaceContent(DB::Session& row, const std::string& key, const std::string& replacement);
    // What `change` makes of the value under `key` of the stored row of `row` (nullptr when
    // the stored row lacks the key): std::nullopt stores nothing, a text is stored there. The
    // read and the write are one write transaction, so `change` sees every value another
    // request stored before, and none is stored between its read and its write. True when it
    // stored; `row` then holds the new value as stored; false, without calling `change`, for
    // a row no longer stored. What `change` throws passes, nothing written.
    // REQUIRES: the row is stored (id above 0).
    using ContentChange = std::function<std::optional<std::string>(const std::string* stored)>;
    bool changeContent(DB::Session& row, const std::string& key, const ContentChange& change);
    // Deletes the row with that id. Throws DB::UpdateException for an id of 0 or less.
    void removeSession(int32_t id);
    // The user's row, or a fresh row (id 0) carrying `usersId`. Throws DB::SelectException
    // "users_id is NULL." for a users id of 0 or less.
    std::shared_ptr<DB::Session> findByUsersId(int32_t usersId);
    // The row of that session id (the cookie value), or a fresh row (id 0) carrying it.
    // Throws DB::SelectException "session_id is empty." for the empty text.
    std::shared_ptr<DB::Session> findBySessionId(const std::string& sessionId);

  private:
    // The data-access object pointed at the session file. REQUIRES: mutex held.
    DB::SessionDAO& getSessionDao();

    DB::SessionDAO sessionDao_;
};

}  // namespace Qmsy::Service
