/*
 * Checks, marks and saves a groupware user's users row and stored groupware account through the
 * user service, which is reached afresh on each call. Every users-row operation first tests
 * hasUsersRow, then looks the row up through findUsersRow, which logs and gives null when the
 * returned row's id is 0. The log texts are held as function-local statics, converted to MS932
 * once. markAuthError chains the sync check, the status check and the update, and each of them
 * reads the row anew.
 */
#include "client/tamber/entity/HvTUser.h"

#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"
#include "store/ServiceManager.h"
#include "store/Users.h"

namespace Qmsy::Entity {

// The log texts (MS932) are converted when first used, not at every program start.
namespace {

// The users row or the stored groupware account is missing.
const std::string& accountNotFound() {
    // A function-local static is converted on its first call only, and C++11 makes that first
    // initialisation thread-safe.
    static const std::string text = toMs932("USERSID[%d] ユーザアカウントの取得が失敗しました");
    return text;
}

// The users row's status is being saved.
const std::string& updatingStatus() {
    static const std::string text = toMs932("USERSID[%d] DB の users の status を更新");
    return text;
}

// The users row of a refused login could not be marked.
const std::string& statusNotSet() {
    static const std::string text =
        toMs932("USERSID[%d] ユーザのステータスの更新処理が失敗しました");
    return text;
}

// The new session is being stored in the groupware account.
const std::string& updatingSession() {
    static const std::string text =
        toMs932("USERSID[%d] DB の halvernsuser の rssId, sToken を最新の情報に更新");
    return text;
}

Qmsy::Service::UserService& userService() {
    return Qmsy::Service::ServiceManager::getInstance().getUserService();
}

}  // namespace

HvTUser::HvTUser() = default;

HvTUser::~HvTUser() = default;

bool HvTUser::hasUsersRow() const {
    // The default -1 and an id of 0 both count as having no users row.
    return syncUsersId_ > 0;
}

std::shared_ptr<Qmsy::DB::Users> HvTUser::findUsersRow() const {
    const auto row = userService().findUsersById(syncUsersId_);
    // A returned row with id 0 is taken as missing. The users id is put into the log text through
    // formatInt.
    if (row->getId() == 0) {
        Logger::error(formatInt(accountNotFound(), syncUsersId_));
        return nullptr;
    }
    return row;
}

bool HvTUser::isUsersStatus(int32_t status) const {
    if (!hasUsersRow()) {
        return false;
    }
    const auto row = findUsersRow();
    // The null check keeps a missing row false instead of dereferencing it.
    return row && row->getStatus() == status;
}

bool HvTUser::isUsersSyncOn() const {
    if (!hasUsersRow()) {
        return false;
    }
    const auto row = findUsersRow();
    return row && row->isSyncOn();
}

bool HvTUser::updateUsersStatus(int32_t status) const {
    if (!hasUsersRow()) {
        return false;
    }
    const auto row = findUsersRow();
    if (!row) {
        return false;
    }
    // The status is not compared with the old one, so the row is saved even when it already has
    // this status.
    row->setStatus(status);
    Logger::trace(formatInt(updatingStatus(), syncUsersId_));
    userService().saveUsers(*row);
    return true;
}

bool HvTUser::setAuthErrorStatus() const {
    return updateUsersStatus(Qmsy::DB::Users::STATUS_AUTH_ERROR);
}

bool HvTUser::markAuthError() const {
    // The row can be read up to three times: for sync, for status, then in the update. Example:
    // sync on and status 20 is set to 21 and gives true; a row already at 21 gives false and is
    // not written.
    if (!hasUsersRow() || !isUsersSyncOn() || isUsersStatus(Qmsy::DB::Users::STATUS_AUTH_ERROR)) {
        return false;
    }
    // The row was found just before, so this fails only when the third lookup finds no row.
    if (!setAuthErrorStatus()) {
        Logger::error(formatInt(statusNotSet(), syncUsersId_));
        return false;
    }
    return true;
}

bool HvTUser::setSyncEnabledStatus() const {
    return updateUsersStatus(Qmsy::DB::Users::STATUS_SYNC_ON);
}

bool HvTUser::storeAuthInfo() const {
    if (!hasUsersRow()) {
        return false;
    }
    if (isUsersStatus(Qmsy::DB::Users::STATUS_AUTH_ERROR)) {
        // The update's result is not used, so the session is stored whether or not the status was
        // written.
        updateUsersStatus(Qmsy::DB::Users::STATUS_SYNC_ON);
    }
    const auto account = userService().findHalvernsUser(syncUsersId_);
    // The account is looked up by the same syncUsersId, and id 0 again means missing.
    if (account->getId() == 0) {
        Logger::error(formatInt(accountNotFound(), syncUsersId_));
        return false;
    }
    // Only the session id and token are copied; this object's login id and password are not
    // written.
    account->setRssId(rssId_);
    account->setStoken(sToken_);
    Logger::trace(formatInt(updatingSession(), syncUsersId_));
    userService().saveHalvernsUser(*account);
    return true;
}

std::ostream& operator<<(std::ostream& os, const HvTUser& user) {
    // The password, session id and token are left out. Only the name is converted to MS932.
    return os << "{id=" << user.getId() << ", syncUsersId=" << user.getSyncUsersId()
              << ", loginId=" << user.getLoginId() << ", name=" << toMs932(user.getName())
              << ", accessAdd=" << user.getAccessAdd() << ", unit=" << user.getUnit()
              << ", openPerm=" << user.getOpenPerm() << ", level=" << user.getLevel() << "}";
}

}  // namespace Qmsy::Entity
