// The log frame of one operation of the Cybozu client: start, outcome and end lines.
#pragma once

#include <string>

#include "client/tamber/entity/HvTUser.h"
#include "net/OperationLogger.h"

namespace Qmsy::API {

// The operation logger (Outbound::OperationLogger) of `user`'s operations, whose lines begin
// "USERSID[<users-row id>] " (-1 for a user without a users row): the end line, with the
// milliseconds the operation took (six decimals), is written when the operation's scope is
// left by return or by exception.
class CybozuAPILogger : public Outbound::OperationLogger {
  public:
    // Writes `startText` at debug level; `endText` ends the frame. For tests only: the
    // operations give their OperationTexts.
    CybozuAPILogger(const Qmsy::Entity::HvTUser& user, const std::string& startText,
                    const std::string& endText);
    // Writes the start text of `texts` at debug level.
    CybozuAPILogger(const Qmsy::Entity::HvTUser& user, const Outbound::OperationTexts& texts);
};

}  // namespace Qmsy::API
