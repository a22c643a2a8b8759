// The user service: users rows, each user's own database files, and the per-user lock
// directories shared with the synchronisation program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/AbstractBaseService.h"
#include "store/jrv/src/AuthDAO.h"
#include "store/jrv/src/CalendarDAO.h"
#include "store/jrv/src/CalendarLinkDAO.h"
#include "store/jrv/src/HalvernsUserDAO.h"
#include "store/jrv/src/UserDAO.h"
#include "store/jrv/src/UserSettingsDAO.h"
#include "store/jrv/src/UsersDAO.h"

namespace Qmsy::Service {

// The one way to what belongs to a user: the users row in the shared users file and the
// user's own files (calendar account, settings, OAuth tokens, stored groupware account,
// calendar data and links). It holds one data-access object per table and points each at
// the file of the user asked for on every call, so at most one file per table is open.
//
// Table operations hold the service mutex and run their writes in one transaction each.
// A save of a per-user row whose users id is 0 writes nothing. Any other operation on a
// users id of 0 or less throws Qmsy::DB::SelectException "ID IS NULL" before a file or
// directory is made. The getters and the lock operations take no mutex.
//
// While a user's lock directory data/users/<usersId>.lock exists, whoever made it, the user
// is busy. The console takes it with the subdirectory "A" (kind 10); the synchronisation
// program's is "B" (kind 20). No table operation looks at the lock directories.
class UserService : public AbstractBaseService {
  public:
    // Lock kinds: the lock directory itself, the console's "A", the synchronisation
    // program's "B".
    static constexpr int32_t LOCK_ANY = 0;
    static constexpr int32_t LOCK_CONSOLE = 10;
    static constexpr int32_t LOCK_SYNC = 20;

    // Results of unlock.
    static constexpr int32_t UNLOCK_RELEASED = 100;
    static constexpr int32_t UNLOCK_NOT_LOCKED = 101;
    static constexpr int32_t UNLOCK_HELD_BY_OTHER = 102;
    static constexpr int32_t UNLOCK_FAILED = 103;

    // Opens nothing: every file is opened on first use.
    UserService() = default;

    // The data-access object pointed at its file: data/users/users, or the user's file of
    // that table (its directory is created when missing). Valid as long as the service.
    // Throws boost::filesystem::filesystem_error or sqlitepp::ConnectionException.
    DB::UsersDAO& getUsersDao();
    DB::UserDAO& getUserDao(int32_t usersId);
    DB::UserSettingsDAO& getUserSettingsDao(int32_t usersId);
    DB::AuthDAO& getAuthDao(int32_t usersId);
    DB::HalvernsUserDAO& getHalvernsUserDao(int32_t usersId);
    DB::CalendarDAO& getCalendarDao(int32_t usersId);
    DB::CalendarLinkDAO& getCalendarLinkDao(int32_t usersId);

    // insert for an id of 0 or less, else update.
    void saveUsers(const DB::Users& row);
    // Finders by a number of 0 or less throw DB::SelectException "ID IS NULL".
    std::shared_ptr<DB::Users> findUsersByHvUserId(int32_t hvUserId);
    std::shared_ptr<DB::Users> findUsersById(int32_t id);
    // Rows with status >= minStatus in the table's order; when limit > 0, at most limit
    // rows after skipping offset.
    std::shared_ptr<DB::UsersList> listUsers(int32_t minStatus, int32_t limit, int32_t offset);
    // Every row, by id.
    std::shared_ptr<DB::UsersList> listAllUsers();
    // Inserts a row of status 0 for each groupware user number, in order, all in one write
    // transaction: either every row is stored or none. Throws "ID IS NULL" for a number of
    // 0 or less before writing.
    void addUsers(const std::vector<int32_t>& hvUserIds);
    // Makes the files of a newly registered user: the calendar, calendar_link and
    // halverns_user files with their tables (one transaction per new file), and the user
    // file with its table and a calendar-account row (status 10), in one transaction, when
    // it holds no such row yet.
    void createUserFiles(int32_t usersId);
    // listUsers with minimum status 20.
    std::shared_ptr<DB::UsersList> listSyncOnUsers(int32_t limit, int32_t offset);
    // Rows with status 20 and that trigger, oldest update first.
    std::shared_ptr<DB::UsersList> findSyncRequests(int32_t trigger);

    void saveHalvernsUser(const DB::HalvernsUser& row);
    // A row not found comes back with the asked users id. Throws "ID IS NULL" for a users id
    // of 0 or less.
    std::shared_ptr<DB::HalvernsUser> findHalvernsUser(int32_t usersId);
    void saveUser(const DB::User& row);
    // The calendar-account row with status 10; a fresh row (users id 0) when none.
    std::shared_ptr<DB::User> findUser(int32_t usersId);
    void saveUserSettings(const DB::UserSettings& row);
    // The user's first settings row; a fresh row (users id 0, default zone) when none.
    std::shared_ptr<DB::UserSettings> findUserSettings(int32_t usersId);
    void saveAuth(const DB::Auth& row);
    // A row not found comes back with the asked users id.
    std::shared_ptr<DB::Auth> findAuth(int32_t usersId);
    // Deletes the user's OAuth token row when there is one.
    void removeAuth(int32_t usersId);
    // Empties the user's calendar table, then the calendar_link table, each in its own
    // transaction.
    void removeCalendarData(int32_t usersId);

    void saveCalendar(const DB::Calendar& row);
    std::shared_ptr<DB::Calendar> findCalendar(int32_t usersId);
    void saveCalendarLink(const DB::CalendarLink& row);
    void removeCalendarLink(int32_t usersId, int32_t id);
    void removeCalendarLinksByPearId(int32_t usersId, const std::string& linkType,
                                     const std::vector<std::string>& pearIds);
    void removeCalendarLinksByPearId(int32_t usersId, const std::string& linkType,
                                     const std::string& pearId);
    void removeCalendarLinksByLinkId(int32_t usersId, const std::string& linkType,
                                     const std::vector<std::string>& linkIds);
    void removeCalendarLinksByLinkId(int32_t usersId, const std::string& linkType,
                                     const std::string& linkId);
    std::shared_ptr<DB::CalendarLinkList> findCalendarLinksByPearId(int32_t usersId,
                                                                    const std::string& linkType,
                                                                    const std::string& pearId);
    std::shared_ptr<DB::CalendarLink> findCalendarLinkByLinkId(int32_t usersId,
                                                               const std::string& linkType,
                                                               const std::string& linkId);
    void findLinkIds(int32_t usersId, const std::string& linkType, std::vector<std::string>& ids);
    void findLinkedIds(int32_t usersId, const std::string& firstType, const std::string& secondType,
                       const std::string& id, std::vector<std::string>& ids);
    bool existsCalendarLinks(int32_t usersId, const std::vector<std::string>& linkIds,
                             const std::string& startTz);

    // Whether the lock directory (kind 0), its "A" (kind 10) or its "B" (kind 20) exists as
    // a directory. Throws boost::filesystem::filesystem_error when a test fails for another
    // reason than a missing path.
    bool isLocked(int32_t usersId, int32_t kind);
    // Takes the user's lock: creates the lock directory, exclusively, then its "A" (kind 10)
    // or "B" (kind 20). False, touching nothing, when the lock directory exists. Throws
    // boost::filesystem::filesystem_error when a test or a creation fails otherwise; a lock
    // directory made by the call is removed again first.
    bool tryLock(int32_t usersId, int32_t kind);
    // Releases the user's lock: removes the lock directory with everything in it, unless
    // there is none (101) or, for kind 10 or 20, it lacks that kind's subdirectory (102).
    // A filesystem failure is logged (to standard error and the log file) and gives 103.
    int32_t unlock(int32_t usersId, int32_t kind);
    // The user's lock directory, data/users/<usersId>.lock.
    static std::string getLockPath(int32_t usersId);

  private:
    DB::UsersDAO users_;
    DB::UserDAO user_;
    DB::UserSettingsDAO userSettings_;
    DB::AuthDAO auth_;
    DB::HalvernsUserDAO halvernsUser_;
    DB::CalendarDAO calendar_;
    DB::CalendarLinkDAO calendarLink_;
};

}  // namespace Qmsy::Service
