/*
 * Builds the Cybozu client's operation logger from a user's users-row id and a start/end text
 * pair. The two-string form packs the texts into one OperationTexts and delegates to the other
 * constructor.
 */
#include "client/cybozu/CybozuAPILogger.h"

namespace Qmsy::API {

namespace {

// Only start and end are set; any other member of OperationTexts keeps its default value.
Outbound::OperationTexts frameOf(const std::string& startText, const std::string& endText) {
    Outbound::OperationTexts texts;
    texts.start = startText;
    texts.end = endText;
    return texts;
}

}  // namespace

CybozuAPILogger::CybozuAPILogger(const Qmsy::Entity::HvTUser& user, const std::string& startText,
                                 const std::string& endText)
    : CybozuAPILogger(user, frameOf(startText, endText)) {}

CybozuAPILogger::CybozuAPILogger(const Qmsy::Entity::HvTUser& user,
                                 const Outbound::OperationTexts& texts)
    : Outbound::OperationLogger(user.getSyncUsersId(), texts) {}

}  // namespace Qmsy::API
