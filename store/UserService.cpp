/*
 * Serves each user's data by pointing one reused data-access object per table at the user's own
 * file, or at the shared users file, before every call. Each data operation holds the service
 * mutex for its whole length. Each write runs in a write transaction of its own on one file, so an
 * operation touching several files commits each file separately. Work on a user is kept apart
 * across programs by a lock directory per user: creating the directory takes the lock, a
 * subdirectory names the holder's kind, and removing the directory releases the lock. The lock
 * operations take no mutex.
 */
#include "store/UserService.h"

#include <boost/filesystem.hpp>

#include "runtime/Logger.h"
#include "store/FormatInt.h"
#include "store/LockFailureReporter.h"
#include "store/PathResolver.h"
#include "store/SqliteException.h"
#include "store/WriteTransaction.h"

namespace Qmsy::Service {

namespace fs = boost::filesystem;

namespace {

// The source name handed to the registered lock failure reporter.
constexpr char SOURCE[] = "UserService";

// Points `dao` at the user's file of `type`.
template <typename Dao>
Dao& pointAt(Dao& dao, int32_t type, int32_t usersId) {
    // The file path is resolved again on every call, so the same object serves whichever user was
    // asked for last; a reference to it is valid only until the next call.
    dao.open(PathResolver::getPartPath(type, PathResolver::usersIdPart(usersId)));
    return dao;
}

// Runs `write(dao)` in a write transaction of its own on the object's file.
template <typename Dao, typename Write>
void inTransaction(Dao& dao, Write write) {
    DB::WriteTransaction transaction(dao);
    // end is reached only when `write` returns; when it throws, the transaction object is
    // destroyed without end.
    write(dao);
    transaction.end();
}

// Points `dao` at the user's file of `type` and runs `write(dao)` in one write transaction
// that first creates the table when the file lacks it: a new file costs one transaction.
template <typename Dao, typename Write>
void createInTransaction(Dao& dao, int32_t type, int32_t usersId, Write write) {
    // openForWrite is used here, unlike the plain open of pointAt, because the file may not exist
    // yet and is about to receive its table.
    dao.openForWrite(PathResolver::getPartPath(type, PathResolver::usersIdPart(usersId)));
    inTransaction(dao, [&write](Dao& target) {
        // The table is created before `write` runs, so the writer can query it even in a new file.
        target.createTableInTransaction();
        write(target);
    });
}

// Saves `row` with `dao` in a transaction of its own.
template <typename Dao, typename Row>
void saveInTransaction(Dao& dao, const Row& row) {
    inTransaction(dao, [&row](Dao& target) { target.save(row); });
}

// The lock directory for kind 0, its "A" for kind 10, its "B" for kind 20, the lock
// directory itself for any other kind.
fs::path kindPath(const fs::path& lockDir, int32_t kind) {
    // The subdirectory records which program holds the lock. LOCK_ANY and any unknown kind map to
    // the bare directory, which tests or takes the lock regardless of holder.
    if (kind == UserService::LOCK_CONSOLE) {
        return lockDir / "A";
    }
    if (kind == UserService::LOCK_SYNC) {
        return lockDir / "B";
    }
    return lockDir;
}

// The registered reporter records the failure (the console's on standard error, never standard
// output, which carries the console's response), as well as the program's log.
void reportLockFailure(const std::string& text) {
    if (const LockFailureReporter* reporter = getLockFailureReporter()) {
        reporter->report(SOURCE, text);
    }
    // The log entry is written whether or not a reporter is registered.
    Logger::error("UserService lock directory", text);
}

}  // namespace

DB::UsersDAO& UserService::getUsersDao() {
    // The users file is shared by all users, so it is reopened at one fixed path.
    users_.open(PathResolver::getPath(PathType::USERS_DB));
    return users_;
}

DB::UserDAO& UserService::getUserDao(int32_t usersId) {
    return pointAt(user_, PathType::USER_DB, usersId);
}

DB::UserSettingsDAO& UserService::getUserSettingsDao(int32_t usersId) {
    return pointAt(userSettings_, PathType::USER_SETTINGS_DB, usersId);
}

DB::AuthDAO& UserService::getAuthDao(int32_t usersId) {
    return pointAt(auth_, PathType::AUTH_DB, usersId);
}

DB::HalvernsUserDAO& UserService::getHalvernsUserDao(int32_t usersId) {
    return pointAt(halvernsUser_, PathType::HALVERNS_USER_DB, usersId);
}

DB::CalendarDAO& UserService::getCalendarDao(int32_t usersId) {
    return pointAt(calendar_, PathType::CALENDAR_DB, usersId);
}

DB::CalendarLinkDAO& UserService::getCalendarLinkDao(int32_t usersId) {
    return pointAt(calendarLink_, PathType::CALENDAR_LINK_DB, usersId);
}

void UserService::saveUsers(const DB::Users& row) {
    // Every data operation below takes this mutex first and holds it until it returns, including
    // the time spent in its transaction.
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveUsers()");
    saveInTransaction(getUsersDao(), row);
}

std::shared_ptr<DB::Users> UserService::findUsersByHvUserId(int32_t hvUserId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findUsersByHvUserId()");
    return getUsersDao().findByHvUserId(hvUserId);
}

std::shared_ptr<DB::Users> UserService::findUsersById(int32_t id) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findUsersById()");
    return getUsersDao().findById(id);
}

std::shared_ptr<DB::UsersList> UserService::listUsers(int32_t minStatus, int32_t limit,
                                                      int32_t offset) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::listUsers()");
    return getUsersDao().listByMinStatus(minStatus, limit, offset);
}

std::shared_ptr<DB::UsersList> UserService::listAllUsers() {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::listAllUsers()");
    return getUsersDao().findAll();
}

void UserService::addUsers(const std::vector<int32_t>& hvUserIds) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::addUsers()");
    for (const int32_t hvUserId : hvUserIds) {
        // All ids are checked before anything is written, so one id of 0 or less rejects the whole
        // list and leaves the file untouched.
        if (hvUserId <= 0) {
            throw DB::SelectException("ID IS NULL");
        }
    }
    inTransaction(getUsersDao(), [&hvUserIds](DB::UsersDAO& target) {
        // One row object is reused: only hv_user_id changes between inserts, and every row starts
        // disabled. All the inserts share one transaction.
        DB::Users row;
        row.setStatus(DB::Users::STATUS_DISABLED);
        for (const int32_t hvUserId : hvUserIds) {
            row.setHvUserId(hvUserId);
            target.insert(row);
        }
    });
}

void UserService::createUserFiles(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::createUserFiles()");
    // This writer does nothing, so the transaction only creates the table.
    const auto tableOnly = [](auto&) {};
    // Each file gets its own transaction, in this order, so a failure part way leaves the earlier
    // files already created.
    createInTransaction(calendar_, PathType::CALENDAR_DB, usersId, tableOnly);
    createInTransaction(calendarLink_, PathType::CALENDAR_LINK_DB, usersId, tableOnly);
    createInTransaction(halvernsUser_, PathType::HALVERNS_USER_DB, usersId, tableOnly);
    createInTransaction(user_, PathType::USER_DB, usersId, [usersId](DB::UserDAO& target) {
        // A current row with id 0 means the file holds none yet, so a first row is added. Calling
        // this again for the same user adds no second row.
        if (target.findCurrent()->getId() == 0) {
            DB::User row;
            row.setStatus(DB::User::STATUS_CURRENT);
            row.setUsersId(usersId);
            target.save(row);
        }
    });
}

std::shared_ptr<DB::UsersList> UserService::listSyncOnUsers(int32_t limit, int32_t offset) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::listSyncOnUsers()");
    // STATUS_SYNC_ON serves as the minimum status, so every user at or above it is listed.
    return getUsersDao().listByMinStatus(DB::Users::STATUS_SYNC_ON, limit, offset);
}

std::shared_ptr<DB::UsersList> UserService::findSyncRequests(int32_t trigger) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findSyncRequests()");
    return getUsersDao().findSyncOnByTrigger(trigger);
}

void UserService::saveHalvernsUser(const DB::HalvernsUser& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveHalvernsUser()");
    // A row with users id 0 names no user's file and is dropped without any error.
    if (row.getUsersId() != 0) {
        saveInTransaction(getHalvernsUserDao(row.getUsersId()), row);
    }
}

std::shared_ptr<DB::HalvernsUser> UserService::findHalvernsUser(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findHalvernsUser()");
    auto row = getHalvernsUserDao(usersId).findByUsersId(usersId);
    // An id of 0 means no row was found. The users id is filled in so a later save of this row is
    // not dropped by the zero check in saveHalvernsUser.
    if (row->getId() == 0) {
        row->setUsersId(usersId);
    }
    return row;
}

void UserService::saveUser(const DB::User& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveUser()");
    if (row.getUsersId() != 0) {
        saveInTransaction(getUserDao(row.getUsersId()), row);
    }
}

std::shared_ptr<DB::User> UserService::findUser(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findUser()");
    return getUserDao(usersId).findCurrent();
}

void UserService::saveUserSettings(const DB::UserSettings& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveUserSettings()");
    if (row.getUsersId() != 0) {
        saveInTransaction(getUserSettingsDao(row.getUsersId()), row);
    }
}

std::shared_ptr<DB::UserSettings> UserService::findUserSettings(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findUserSettings()");
    return getUserSettingsDao(usersId).findByUsersId(usersId);
}

void UserService::saveAuth(const DB::Auth& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveAuth()");
    if (row.getUsersId() != 0) {
        saveInTransaction(getAuthDao(row.getUsersId()), row);
    }
}

std::shared_ptr<DB::Auth> UserService::findAuth(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findAuth()");
    auto row = getAuthDao(usersId).findByUsersId(usersId);
    // Same as findHalvernsUser: an unfound row gets the users id, so saveAuth will accept it.
    if (row->getId() == 0) {
        row->setUsersId(usersId);
    }
    return row;
}

void UserService::removeAuth(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::removeAuth()");
    DB::AuthDAO& dao = getAuthDao(usersId);
    const auto row = dao.findByUsersId(usersId);
    // No transaction is opened when the user has no auth row.
    if (row->getId() != 0) {
        inTransaction(dao, [&row](DB::AuthDAO& target) { target.remove(row->getId()); });
    }
}

void UserService::removeCalendarData(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::removeCalendarData()");
    // The calendar and its links live in separate files and are cleared in two transactions. A
    // failure in the second leaves the calendar rows already removed.
    inTransaction(getCalendarDao(usersId),
                  [usersId](DB::CalendarDAO& target) { target.removeByUsersId(usersId); });
    inTransaction(getCalendarLinkDao(usersId),
                  [usersId](DB::CalendarLinkDAO& target) { target.removeByUsersId(usersId); });
}

void UserService::saveCalendar(const DB::Calendar& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveCalendar()");
    if (row.getUsersId() != 0) {
        saveInTransaction(getCalendarDao(row.getUsersId()), row);
    }
}

std::shared_ptr<DB::Calendar> UserService::findCalendar(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findCalendar()");
    return getCalendarDao(usersId).findByUsersId(usersId);
}

void UserService::saveCalendarLink(const DB::CalendarLink& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::saveCalendarLink()");
    if (row.getUsersId() != 0) {
        saveInTransaction(getCalendarLinkDao(row.getUsersId()), row);
    }
}

void UserService::removeCalendarLink(int32_t usersId, int32_t id) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::removeCalendarLink()");
    inTransaction(getCalendarLinkDao(usersId),
                  [id](DB::CalendarLinkDAO& target) { target.remove(id); });
}

void UserService::removeCalendarLinksByPearId(int32_t usersId, const std::string& linkType,
                                              const std::vector<std::string>& pearIds) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::removeCalendarLinksByPearId()");
    inTransaction(getCalendarLinkDao(usersId), [&](DB::CalendarLinkDAO& target) {
        target.removeByPearId(usersId, linkType, pearIds);
    });
}

void UserService::removeCalendarLinksByPearId(int32_t usersId, const std::string& linkType,
                                              const std::string& pearId) {
    // The single id is wrapped in a one-element list. The lock is taken only once, inside the list
    // overload.
    removeCalendarLinksByPearId(usersId, linkType, std::vector<std::string>{pearId});
}

void UserService::removeCalendarLinksByLinkId(int32_t usersId, const std::string& linkType,
                                              const std::vector<std::string>& linkIds) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::removeCalendarLinksByLinkId()");
    inTransaction(getCalendarLinkDao(usersId), [&](DB::CalendarLinkDAO& target) {
        target.removeByLinkId(usersId, linkType, linkIds);
    });
}

void UserService::removeCalendarLinksByLinkId(int32_t usersId, const std::string& linkType,
                                              const std::string& linkId) {
    // As with pear ids, the list overload takes the lock.
    removeCalendarLinksByLinkId(usersId, linkType, std::vector<std::string>{linkId});
}

std::shared_ptr<DB::CalendarLinkList> UserService::findCalendarLinksByPearId(
    int32_t usersId, const std::string& linkType, const std::string& pearId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findCalendarLinksByPearId()");
    return getCalendarLinkDao(usersId).findByPearId(usersId, linkType, pearId);
}

std::shared_ptr<DB::CalendarLink> UserService::findCalendarLinkByLinkId(int32_t usersId,
                                                                        const std::string& linkType,
                                                                        const std::string& linkId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findCalendarLinkByLinkId()");
    return getCalendarLinkDao(usersId).findByLinkId(usersId, linkType, linkId);
}

void UserService::findLinkIds(int32_t usersId, const std::string& linkType,
                              std::vector<std::string>& ids) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findLinkIds()");
    getCalendarLinkDao(usersId).findLinkIds(usersId, linkType, ids);
}

void UserService::findLinkedIds(int32_t usersId, const std::string& firstType,
                                const std::string& secondType, const std::string& id,
                                std::vector<std::string>& ids) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::findLinkedIds()");
    getCalendarLinkDao(usersId).findLinkedIds(usersId, firstType, secondType, id, ids);
}

bool UserService::existsCalendarLinks(int32_t usersId, const std::vector<std::string>& linkIds,
                                      const std::string& startTz) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("UserService::existsCalendarLinks()");
    return getCalendarLinkDao(usersId).existsByLinkIds(usersId, linkIds, startTz);
}

std::string UserService::getLockPath(int32_t usersId) {
    // The directory's existence is the lock itself; nothing is kept in memory.
    return PathResolver::getPartPath(PathType::USER_LOCK_DIR, PathResolver::usersIdPart(usersId));
}

bool UserService::isLocked(int32_t usersId, int32_t kind) {
    Logger::trace("UserService::isLocked()");
    // The kind's subdirectory is tested, so LOCK_CONSOLE is false while only LOCK_SYNC holds. Any
    // other kind tests the bare directory and is true whoever holds it.
    return fs::is_directory(kindPath(getLockPath(usersId), kind));
}

bool UserService::tryLock(int32_t usersId, int32_t kind) {
    Logger::trace("UserService::tryLock()");
    const fs::path lockDir = getLockPath(usersId);
    // An existing directory means someone holds the lock, whatever their kind.
    if (fs::is_directory(lockDir)) {
        return false;
    }
    // Creating the lock directory takes the lock; false when the other program made it
    // in the meantime.
    if (!fs::create_directory(lockDir)) {
        return false;
    }
    // For LOCK_CONSOLE or LOCK_SYNC, the subdirectory marks the holder. For other kinds, only the
    // bare directory is created.
    const fs::path target = kindPath(lockDir, kind);
    if (target != lockDir) {
        try {
            fs::create_directory(target);
        } catch (const fs::filesystem_error&) {
            // A lock directory without its subdirectory would keep the user busy for both
            // programs for good.
            try {
                // The half-made lock is undone before failing. If the removal itself fails, that
                // is only reported, so the rethrow below still carries the original creation
                // error.
                fs::remove_all(lockDir);
            } catch (const fs::filesystem_error& e) {
                reportLockFailure(e.what());
            }
            throw;
        }
    }
    // The caller now owns the lock and must release it through unlock, which UserLockGuard does on
    // destruction.
    return true;
}

int32_t UserService::unlock(int32_t usersId, int32_t kind) {
    Logger::trace("UserService::unlock()");
    try {
        const fs::path lockDir = getLockPath(usersId);
        if (!fs::is_directory(lockDir)) {
            // Nothing to release; this is not treated as an error.
            return UNLOCK_NOT_LOCKED;
        }
        // A specific kind may release only a lock whose subdirectory it finds, so the console
        // cannot remove the synchronisation's lock. LOCK_ANY removes the lock whoever holds it.
        if (kind != LOCK_ANY && !fs::is_directory(kindPath(lockDir, kind))) {
            return UNLOCK_HELD_BY_OTHER;
        }
        // remove_all deletes the subdirectory together with the lock directory, freeing the user
        // for both kinds at once.
        fs::remove_all(lockDir);
        return UNLOCK_RELEASED;
    } catch (const fs::filesystem_error& e) {
        // Every filesystem failure, including one from resolving the path, is reported and turned
        // into UNLOCK_FAILED instead of being thrown.
        reportLockFailure(e.what());
        return UNLOCK_FAILED;
    }
}

}  // namespace Qmsy::Service
