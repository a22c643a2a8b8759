// The client's reads around schedules: the visitor fields of their edit pages and the user's
// display settings.
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPIGeneralSettingsRequest.h"
#include "client/tamber/api/HvTAPIGeneralSettingsResponse.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoRequest.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "net/OperationLogger.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Edit pages, whose end line names the read of the records.
const Outbound::OperationTexts& editPagesTexts() {
    // Built once on first use, like the other text sets here. It uses Elapsed::NONE, while
    // settingsTexts uses WHOLE_MILLISECONDS.
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼追加情報取得のためのスケジュール変更情報取得API問い合わせ開始",
        "▲追加情報取得のためのスケジュール詳細情報取得API問い合わせ終了",
        "追加情報取得のためのスケジュール変更情報取得API問い合わせ", Outbound::Elapsed::NONE);
    return TEXTS;
}
const char* const EDIT_PAGES_API_FAILED = "HvTAPIClient::getSchUsersAdditionalData api failed";
const char* const EDIT_PAGES_ACCESS_FAILED =
    "HvTAPIClient::getSchUsersAdditionalData access failed";

// Display settings.
const Outbound::OperationTexts& settingsTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼スケジュール表示設定情報取得API問い合わせ開始",
        "▲スケジュール表示設定情報取得API問い合わせ終了",
        "スケジュール表示設定情報取得API問い合わせ", Outbound::Elapsed::WHOLE_MILLISECONDS);
    return TEXTS;
}
const char* const SETTINGS_API_FAILED = "HvTAPIClient::getGeneralSettings failed";

}  // namespace

// Fills in extra data for the given schedules by one request built from the user's rss id and
// token. It throws HvTAPIException with code 0 when the call does not succeed: a REFUSED outcome
// gets the "api failed" text, and every other non-success gets the "access failed" text.
std::map<std::string, HvTSchUser> HvTAPIClient::getSchUsersAdditionalData(
    HvTUser& user, const std::map<std::string, HvTSchUser>& schedules) {
    Outbound::OperationLogger log(user.getSyncUsersId(), editPagesTexts());
    HvTAPISchUserAdditionalInfoRequest request;
    HvTAPISchUserAdditionalInfoResponse response;
    // The response starts from the caller's map, so what getSchedules returns at the end is that
    // map as the response has handled it, not a fresh one.
    response.setSchedules(schedules);
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), schedules);
    };
    const auto outcome =
        callReported(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY);
    if (outcome != Outbound::CallOutcome::SUCCEEDED) {
        // The two texts let the log tell a refused reply apart from a call that failed in another
        // way.
        throw HvTAPIException(outcome == Outbound::CallOutcome::REFUSED ? EDIT_PAGES_API_FAILED
                                                                        : EDIT_PAGES_ACCESS_FAILED,
                              0);
    }
    return response.getSchedules();
}

// On success it writes the unit and open permission into the user, and these two values are what
// the listing code checks before asking for settings again. On any failure it throws before
// touching the user.
void HvTAPIClient::getGeneralSettings(HvTUser& user) {
    Outbound::OperationLogger log(user.getSyncUsersId(), settingsTexts());
    HvTAPIGeneralSettingsRequest request;
    HvTAPIGeneralSettingsResponse response;
    const auto body = [&] { return request.buildBody(user.getRssId(), user.getSToken()); };
    if (callReported(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        throw HvTAPIException(SETTINGS_API_FAILED, 0);
    }
    user.setUnit(response.getUnit());
    user.setOpenPerm(response.getOpenPerm());
}

}  // namespace Qmsy::API
