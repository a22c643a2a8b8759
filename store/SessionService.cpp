/*
 * Serializes every session operation on the service's mutex and runs each write in one write
 * transaction on the session file. saveSession inserts a new row or merges the caller's changes
 * onto the stored row, so keys other requests wrote survive. changeContent and its test-and-set
 * form, replaceContent, read and write one key in a single transaction. The finders return an id-0
 * row carrying the searched value when nothing matches.
 */
#include "store/SessionService.h"

#include "store/PathResolver.h"
#include "store/PathType.h"
#include "store/WriteTransaction.h"

namespace Qmsy::Service {

// Opens the DAO on the session path at every call, so each operation opens it first. Callers hold
// the mutex.
DB::SessionDAO& SessionService::getSessionDao() {
    sessionDao_.open(PathResolver::getPath(PathType::SESSION_DB));
    return sessionDao_;
}

namespace {

// `stored` with the users id of `row` and what `row` changed.
DB::Session mergedOnto(const DB::Session& stored, const DB::Session& row) {
    // Starts from the stored copy, so contents and the session id that `row` left alone keep their
    // stored values.
    DB::Session merged = stored;
    merged.setUsersId(row.getUsersId());
    if (row.sessionIdChanged()) {
        merged.setSessionIdDigest(row.getSessionIdDigest());
    }
    if (row.contentsReplaced()) {
        merged.setContents(row.getContents());
    } else {
        // A changed key that `row` no longer has is removed from the stored row as well, not just
        // left as stored.
        for (const std::string& key : row.getChangedKeys()) {
            if (row.hasContent(key)) {
                merged.setContent(key, row.getContent(key));
            } else {
                merged.removeContent(key);
            }
        }
    }
    return merged;
}

}  // namespace

void SessionService::saveSession(const DB::Session& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    DB::SessionDAO& dao = getSessionDao();
    DB::WriteTransaction transaction(dao);
    if (row.getId() <= 0) {
        dao.insert(row);
    } else {
        const std::shared_ptr<DB::Session> stored = dao.findById(row.getId());
        // A row with id 0 from findById means the id is no longer stored. Then nothing is written,
        // so a deleted session is not brought back.
        if (stored->getId() != 0) {
            dao.update(mergedOnto(*stored, row));
        }
    }
    // Commits. An exception that leaves before this skips end(), and the transaction is rolled
    // back.
    transaction.end();
}

bool SessionService::replaceContent(DB::Session& row, const std::string& key,
                                    const std::string& replacement) {
    return changeContent(row, key, [&](const std::string* stored) -> std::optional<std::string> {
        // Compares against the value `row` last read. A key missing on either side, or a stored
        // value that changed since then, leaves the row untouched, and the call returns false.
        if (stored == nullptr || !row.hasContent(key) || *stored != row.getContent(key)) {
            return std::nullopt;
        }
        return replacement;
    });
}

bool SessionService::changeContent(DB::Session& row, const std::string& key,
                                   const ContentChange& change) {
    clx::unique_lock<clx::mutex> lock(mutex());
    DB::SessionDAO& dao = getSessionDao();
    DB::WriteTransaction transaction(dao);
    const std::shared_ptr<DB::Session> stored = dao.findById(row.getId());
    std::optional<std::string> value;
    if (stored->getId() != 0) {
        value = change(stored->hasContent(key) ? &stored->getContent(key) : nullptr);
    }
    if (value) {
        stored->setContent(key, *value);
        dao.update(*stored);
    }
    transaction.end();
    // `row` takes the value only after the commit, so a failed transaction leaves it as it was.
    if (value) {
        row.setStoredContent(key, *value);
    }
    return value.has_value();
}

void SessionService::removeSession(int32_t id) {
    clx::unique_lock<clx::mutex> lock(mutex());
    DB::SessionDAO& dao = getSessionDao();
    DB::WriteTransaction transaction(dao);
    dao.remove(id);
    transaction.end();
}

std::shared_ptr<DB::Session> SessionService::findByUsersId(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    auto row = getSessionDao().findByUsersId(usersId);
    if (row->getId() == 0) {
        row->setUsersId(usersId);
    }
    return row;
}

std::shared_ptr<DB::Session> SessionService::findBySessionId(const std::string& sessionId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    auto row = getSessionDao().findBySessionId(sessionId);
    if (row->getId() == 0) {
        row->setSessionId(sessionId);
    }
    return row;
}

}  // namespace Qmsy::Service
