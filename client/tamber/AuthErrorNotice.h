// What a refused login sets off, shared by the clients. Kept apart from HvTUser, which the
// console program carries: sending the alert mail belongs to the code loaded on first use.
#pragma once

#include <cstdint>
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
// Sends the alert mail on `user`'s refused login with `subject` (MS932), the body naming
// the user's users-row id and name; a failed delivery is logged, not thrown.
void sendAuthErrorAlert(const HvTUser& user, const std::string& subject);
// The error line "USERSID[<usersId>] 有効な管理者アカウントの取得が失敗しました".
void logNoAdminAccount(int32_t usersId);
// The error line "USERSID[<usersId>] 通知処理が失敗しました".
void logNoticeFailed(int32_t usersId);

}  // namespace Qmsy::Entity
