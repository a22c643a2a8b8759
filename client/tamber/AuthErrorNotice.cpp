#include "client/tamber/AuthErrorNotice.h"

#include <memory>

#include "client/tamber/api/HvTAPIConstants.h"
#include "net/LogLine.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/AlertMailService.h"
#include "store/FormatInt.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/Users.h"

namespace Qmsy::Entity {

namespace {

// The body of the alert mail on a refused login: the users-row id and name.
const std::string& alertBody() {
    static const std::string text = toMs932(
        "以下のユーザーの同期処理で問題が発生しています。"
        "\r\nログファイルを参照して詳細を確認してください。"
        "\r\n"
        "\r\n対象ユーザー: [%d] %s");
    return text;
}

// The rank of a sender row's status: a row whose login was refused comes after every other.
int32_t rankOf(int32_t status) {
    return status == Qmsy::DB::Users::STATUS_AUTH_ERROR ? -1 : status;
}

}  // namespace

HvTUser administratorOf(const Qmsy::DB::Users& row, const Qmsy::DB::HalvernsUser& account) {
    HvTUser admin;
    admin.setId(std::to_string(row.getHvUserId()));
    admin.setSyncUsersId(row.getId());
    admin.setLoginId(account.getLoginId());
    admin.setPassword(account.getPassword());
    admin.setRssId(account.getRssId());
    admin.setSToken(account.getStoken());
    admin.setLevel(Qmsy::API::HvTAPIConstants::USER_LEVEL_ADMIN);
    return admin;
}

std::optional<HvTUser> findNoticeSender(int32_t excludedUsersId, SenderRows rows) {
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const auto table = users.listUsers(0, 0, 0);
    std::optional<HvTUser> sender;
    int32_t bestRank = 0;
    for (const Qmsy::DB::Users& row : *table) {
        if (row.getId() == 0) {
            continue;
        }
        // The groupware client reads both accounts of every row before it judges the row; the
        // Cybozu client reads the stored account of a row it may take.
        std::shared_ptr<Qmsy::DB::User> calendarAccount;
        std::shared_ptr<Qmsy::DB::HalvernsUser> account;
        if (rows == SenderRows::WITH_CALENDAR_ACCOUNT) {
            calendarAccount = users.findUser(row.getId());
            account = users.findHalvernsUser(row.getId());
        }
        const int32_t status = row.getStatus();
        if (row.getId() == excludedUsersId || status == Qmsy::DB::Users::STATUS_STOPPED_EXTERNAL ||
            (rows == SenderRows::ACTIVE && status <= 0) || (sender && rankOf(status) <= bestRank) ||
            (calendarAccount && calendarAccount->getId() == 0)) {
            continue;
        }
        if (!account) {
            account = users.findHalvernsUser(row.getId());
        }
        if (account->getId() == 0 || !account->isAdministrator()) {
            continue;
        }
        bestRank = rankOf(status);
        sender = administratorOf(row, *account);
    }
    return sender;
}

void sendAuthErrorAlert(const HvTUser& user, const std::string& subject) {
    Qmsy::Service::AlertMailService().sendAlertOrLog(
        subject,
        Qmsy::Outbound::formatLine(alertBody(), user.getSyncUsersId(), toMs932(user.getName())));
}

void logNoAdminAccount(int32_t usersId) {
    static const std::string text =
        toMs932("USERSID[%d] 有効な管理者アカウントの取得が失敗しました");
    Logger::error(formatInt(text, usersId));
}

void logNoticeFailed(int32_t usersId) {
    static const std::string text = toMs932("USERSID[%d] 通知処理が失敗しました");
    Logger::error(formatInt(text, usersId));
}

}  // namespace Qmsy::Entity
