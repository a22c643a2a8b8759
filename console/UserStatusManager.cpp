/*
 * Turns the groupware user list into users rows, creating rows and files for unknown numbers, and
 * applies requested status changes to the rows held in users_. registerUsers fills users_, which
 * applyStatuses later walks and refreshes under each user's lock. setEnabled is where a status
 * gets written. listUsers and rowsByHvUserId read the table afresh, apart from users_.
 */
#include "console/UserStatusManager.h"

#include <unordered_set>
#include <utility>

#include <boost/lexical_cast.hpp>

#include "console/Messages.h"
#include "console/UserLockChange.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/ServiceManager.h"
#include "store/UserService.h"

namespace Qmsy::CGI {

void UserStatusManager::registerUsers(const std::vector<Entity::HvTUser>& users) {
    Service::UserService& service = getUserService();
    std::vector<std::pair<int32_t, const Entity::HvTUser*>> listed;
    listed.reserve(users.size());
    for (const Entity::HvTUser& user : users) {
        int32_t hvUserId = 0;
        // try_lexical_convert reports failure instead of throwing, so one bad id leaves out only
        // that user rather than aborting registration.
        if (!boost::conversion::try_lexical_convert(user.getId(), hvUserId)) {
            Logger::warn("user id of the groupware is not a number; the user is skipped: " +
                         user.getId());
            continue;
        }
        listed.emplace_back(hvUserId, &user);
    }
    // One read of the users rows in place of a search per user; the first row of a number
    // (smallest id) stands for it.
    std::unordered_map<int32_t, DB::Users> rows = rowsByHvUserId(service);
    std::vector<int32_t> missing;
    std::unordered_set<int32_t> added;
    for (const auto& [hvUserId, user] : listed) {
        // added keeps a number listed twice from being added twice: ids 7 and 7 with no row give
        // missing = {7}.
        if (rows.count(hvUserId) == 0 && added.insert(hvUserId).second) {
            missing.push_back(hvUserId);
        }
    }
    if (!missing.empty()) {
        service.addUsers(missing);
        // The reread gives the new rows their ids, which createUserFiles needs; at() throws
        // std::out_of_range if a number still has no row.
        rows = rowsByHvUserId(service);
        for (const int32_t hvUserId : missing) {
            service.createUserFiles(rows.at(hvUserId).getId());
        }
    }
    users_.reserve(users_.size() + listed.size());
    for (const auto& [hvUserId, user] : listed) {
        // A number listed twice yields two entries in users_, each a copy of the same row.
        users_.push_back(rows.at(hvUserId));
        users_.back().setUserName(user->getName());
    }
}

void UserStatusManager::setEnabled(DB::Users& row, int32_t requested) {
    int32_t status = 0;
    // Only a change of enabled state is written: an enabled row with requested 5 returns with
    // nothing stored.
    if (row.isEnabled()) {
        if (requested != 0) {
            return;
        }
        status = DB::Users::STATUS_DISABLED;
    } else {
        if (requested == 0) {
            return;
        }
        status = DB::Users::STATUS_ENABLED;
    }
    row.setStatus(status);
    Logger::debug("HvUserId: " + std::to_string(row.getHvUserId()) +
                  ", status: " + std::to_string(status));
    getUserService().saveUsers(row);
}

void UserStatusManager::applyStatuses(const std::map<int32_t, int32_t>& requested) {
    bool skipped = false;
    for (DB::Users& row : users_) {
        const auto found = requested.find(row.getHvUserId());
        if (found == requested.end()) {
            continue;
        }
        // The row is read again under the lock: the synchronisation program may have
        // changed it (status, trigger) since the list was read, and the whole row is written.
        const auto change = [&] {
            std::shared_ptr<DB::Users> current = getUserService().findUsersById(row.getId());
            // Id 0 marks a row not found; nothing is changed or stored for it, and the list keeps
            // its old copy.
            if (current->getId() == 0) {
                return;
            }
            // The name set at registration is copied onto the reread row, so the list entry keeps
            // it once it is replaced below.
            current->setUserName(row.getUserName());
            setEnabled(*current, found->second);
            row = *current;
        };
        // A busy user does not stop the loop; a single exception is thrown after every other row
        // has been tried.
        if (!tryChangeUnderUserLock(row.getId(), change)) {
            skipped = true;
        }
    }
    if (skipped) {
        throw Exception(Message::USER_BUSY, 0);
    }
}

std::shared_ptr<UserStatusManager::UserList> UserStatusManager::listUsers(bool enabledOnly) {
    const auto rows = getUserService().listUsers(enabledOnly ? DB::Users::STATUS_ENABLED : 0, 0, 0);
    auto list = std::make_shared<UserList>();
    for (const auto& row : *rows) {
        // Each holder reads its row again by id, so building the list costs one more read per row.
        list->push_back(new Model::User(row.getId()));
    }
    return list;
}

std::unordered_map<int32_t, DB::Users> UserStatusManager::rowsByHvUserId(
    Service::UserService& service) {
    std::unordered_map<int32_t, DB::Users> rows;
    const std::shared_ptr<DB::UsersList> all = service.listAllUsers();
    for (const DB::Users& row : *all) {
        // emplace ignores later rows with the same number, so the first row listed wins.
        rows.emplace(row.getHvUserId(), row);
    }
    return rows;
}

Service::UserService& UserStatusManager::getUserService() {
    return Service::ServiceManager::getInstance().getUserService();
}

}  // namespace Qmsy::CGI
