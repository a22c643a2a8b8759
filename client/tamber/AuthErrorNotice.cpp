#include "client/tamber/AuthErrorNotice.h"

#include "client/tamber/api/HvTAPIConstants.h"
#include "net/LogLine.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/AlertMailService.h"
#include "store/FormatInt.h"
#include "store/HalvernsUser.h"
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
