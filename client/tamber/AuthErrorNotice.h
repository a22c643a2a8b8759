// What a refused login sets off, shared by the clients. Kept apart from HvTUser, which the
// console program carries: sending the alert mail belongs to the code loaded on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::DB {
class HalvernsUser;
class Users;
}  // namespace Qmsy::DB

namespace Qmsy::Entity {

// The administrator of users row `row` acting through its stored groupware account
// `account`: the groupware user id, the users row, the login id, password, session id and
// token, and level "1"; nothing else set.
HvTUser administratorOf(const Qmsy::DB::Users& row, const Qmsy::DB::HalvernsUser& account);

// Which users rows may lend their administrator's account to the refused-login notice, beyond
// those every client takes: the groupware client's rows that have a calendar account, the
// Cybozu client's rows whose status is above 0.
enum class SenderRows { WITH_CALENDAR_ACCOUNT, ACTIVE };

// The account that sends the refused-login notice: of the users rows other than
// `excludedUsersId` and those stopped from outside (status 11) that `rows` admits and whose
// stored groupware account is an administrator's, the one with the highest status, a row whose
// login was refused (21) only when no other qualifies, the first in table order among equals;
// as administratorOf makes it. Empty when none qualifies. Logs nothing; lets the data store's
// exceptions pass.
std::optional<HvTUser> findNoticeSender(int32_t excludedUsersId, SenderRows rows);
// Sends the alert mail on `user`'s refused login with `subject` (MS932), the body naming
// the user's users-row id and name; a failed delivery is logged, not thrown.
void sendAuthErrorAlert(const HvTUser& user, const std::string& subject);
// The error line "USERSID[<usersId>] 有効な管理者アカウントの取得が失敗しました".
void logNoAdminAccount(int32_t usersId);
// The error line "USERSID[<usersId>] 通知処理が失敗しました".
void logNoticeFailed(int32_t usersId);

}  // namespace Qmsy::Entity
