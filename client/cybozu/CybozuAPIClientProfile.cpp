// The profile reads and their cache.
#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/CybozuAPILogger.h"
#include "client/cybozu/api/CybozuAPIScheduleProfileRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleProfileResponse.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

// The success line written when no request is sent.
const std::string PROFILES_FROM_CACHE = toMs932("システム設定取得が成功(キャッシュ)");

}  // namespace

// One request fills both profiles. On a failed request, both fields keep whatever they held
// before.
void CybozuAPIClient::readProfiles(const Qmsy::Entity::HvTUser& user, bool cached) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼システム設定取得開始", "▲システム設定取得終了", "システム設定取得");
    CybozuAPILogger logger(user, TEXTS);
    if (cached) {
        logger.success(PROFILES_FROM_CACHE);
        return;
    }
    // Both operations ask for the system profile.
    CybozuAPIScheduleProfileRequest request(user, true);
    CybozuAPIScheduleProfileResponse response;
    if (!callReported(logger, request, response, WAIT, Outbound::LOG_ONLY)) {
        return;
    }
    personalProfile_ = response.getPersonalProfile();
    systemProfile_ = response.getSystemProfile();
}

const std::shared_ptr<Qmsy::Entity::CybozuSystemProfile>& CybozuAPIClient::getSystemProfile(
    const Qmsy::Entity::HvTUser& user) {
    // Only the system profile's presence decides whether a request is sent; getPersonalProfile
    // checks only the personal one.
    readProfiles(user, systemProfile_ != nullptr);
    return systemProfile_;
}

const std::shared_ptr<Qmsy::Entity::CybozuPersonalProfile>& CybozuAPIClient::getPersonalProfile(
    const Qmsy::Entity::HvTUser& user) {
    readProfiles(user, personalProfile_ != nullptr);
    return personalProfile_;
}

}  // namespace Qmsy::API
