// Changes the console makes while it holds a user's lock directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/Messages.h"

namespace Qmsy::CGI {

// Runs `change` while the console holds the lock directory of users row `usersId` (kind
// UserService::LOCK_CONSOLE); the lock is released when `change` ends, also by an exception,
// which passes. False, without running `change`, when the directory exists already, whoever
// made it (a synchronisation run, another change): the lock is never waited for. Throws what
// taking the lock throws (boost::filesystem::filesystem_error).
bool tryChangeUnderUserLock(int32_t usersId, const std::function<void()>& change);

// tryChangeUnderUserLock, answering a busy user with Qmsy::Exception `busyMessage` (MS932,
// code 0): by default "ユーザがロックされているため更新できません。".
void changeUnderUserLock(int32_t usersId, const std::function<void()>& change,
                         const std::string& busyMessage = Message::USER_LOCKED);

}  // namespace Qmsy::CGI
