// The login-failure notice: the alert mail, the administrator account and the memo entry.
#include <Poco/Exception.h>

#include "client/tamber/AuthErrorNotice.h"
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIMemoEntryRequest.h"
#include "client/tamber/api/HvTAPIMemoEntryResponse.h"
#include "net/LogLine.h"
#include "net/Stopwatch.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/Users.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTMemo;
using Qmsy::Entity::HvTUser;

// The memo to a user whose stored login was refused: the short request line and the text.
const std::string AUTH_ERROR_MEMO_REQ_DETAIL = toMs932("Pellisync 設定画面にアクセスしてください");
const std::string AUTH_ERROR_MEMO_TEXT = toMs932(
    "Pellisync の同期処理で問題が発生しています。\n"
    "この問題は Halvern's "
    "Tamberのアカウントのパスワードの有効期限切れ、またはパスワードの変更かログインIDの変更により"
    "起きた可能性があります。\n"
    "Pellisync 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。");

// The alert mail's subject.
const std::string ALERT_SUBJECT = toMs932("Pellisync の同期処理で問題が発生しています");

// The memo entry: start, success, refusal (error text), library failure (message, code),
// end (elapsed milliseconds).
const std::string MEMO_START = toMs932("USERSID[%d] ▼伝言登録API問い合わせ開始");
const std::string MEMO_SUCCEEDED = toMs932("USERSID[%d] 伝言登録API問い合わせが成功");
const std::string MEMO_FAILED = toMs932("USERSID[%d] 伝言登録API問い合わせが失敗\n%s");
const std::string MEMO_LIBRARY_FAILURE = toMs932("USERSID[%d] 伝言登録API問い合わせが失敗\n%s(%d)");
const std::string MEMO_END = toMs932("USERSID[%d] ▲伝言登録API問い合わせ終了 (%s msec)");

// The rank of an administrator row's status: a row whose password was already refused
// comes after every other.
int32_t rankOf(int32_t status) {
    return status == Qmsy::DB::Users::STATUS_AUTH_ERROR ? -1 : status;
}

}  // namespace

bool HvTAPIClient::notifyAuthError(HvTUser& user) {
    Qmsy::Entity::sendAuthErrorAlert(user, ALERT_SUBJECT);

    HvTUser admin;
    if (findAdminAccount(admin, user.getSyncUsersId())) {
        Qmsy::Entity::logNoAdminAccount(user.getSyncUsersId());
        return true;
    }
    HvTMemo memo;
    memo.setReqDetail(fromMs932(AUTH_ERROR_MEMO_REQ_DETAIL));
    memo.setMemo(fromMs932(AUTH_ERROR_MEMO_TEXT));
    memo.otherTo.insert(user.getId());
    return entryMemo(admin, memo);
}

bool HvTAPIClient::findAdminAccount(HvTUser& admin, int32_t excludedUsersId) {
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const auto rows = users.listUsers(0, 0, 0);
    int32_t bestRank = 0;
    for (const Qmsy::DB::Users& row : *rows) {
        if (row.getId() == 0) {
            continue;
        }
        const auto calendarAccount = users.findUser(row.getId());
        const auto account = users.findHalvernsUser(row.getId());
        const bool qualifies = calendarAccount->getId() != 0 && account->getId() != 0 &&
                               row.getStatus() != Qmsy::DB::Users::STATUS_STOPPED_EXTERNAL &&
                               account->isAdministrator() && row.getId() != excludedUsersId;
        if (!qualifies || (!admin.getId().empty() && rankOf(row.getStatus()) <= bestRank)) {
            continue;
        }
        bestRank = rankOf(row.getStatus());
        admin = Qmsy::Entity::administratorOf(row, *account);
    }
    return admin.getId().empty();
}

bool HvTAPIClient::entryMemo(HvTUser& sender, HvTMemo& memo) {
    const Outbound::Stopwatch stopwatch;
    const int32_t usersId = sender.getSyncUsersId();
    Logger::debug(formatInt(MEMO_START, usersId));
    bool failed = true;
    try {
        HvTAPIMemoEntryRequest request;
        HvTAPIMemoEntryResponse response;
        const std::string body = request.buildBody(sender.getRssId(), sender.getSToken(), memo);
        callAPI(sender, request, response, body, apiWait_);
        if (response.getStatus() == HvTAPIConstants::STATUS_OK) {
            Logger::debug(formatInt(MEMO_SUCCEEDED, usersId));
            memo.setId(response.getId());
            failed = false;
        } else {
            Logger::error(formatLine(MEMO_FAILED, usersId, response.getErrorMessage()));
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(MEMO_LIBRARY_FAILURE, usersId, e.message(), e.code()));
        failed = true;
    }
    Logger::debug(formatLine(MEMO_END, usersId, stopwatch.millisText()));
    return failed;
}

}  // namespace Qmsy::API
