// The client's reads around schedules: the visitor fields of their edit pages and the user's
// display settings.
#include <Poco/Exception.h>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPIGeneralSettingsRequest.h"
#include "client/tamber/api/HvTAPIGeneralSettingsResponse.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoRequest.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"
#include "net/LogLine.h"
#include "net/Stopwatch.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Edit pages: start, failure (error text), success, library failure (message, code), end.
const std::string EDIT_PAGES_START =
    toMs932("USERSID[%d] ▼追加情報取得のためのスケジュール変更情報取得API問い合わせ開始");
const std::string EDIT_PAGES_FAILED =
    toMs932("USERSID[%d] 追加情報取得のためのスケジュール変更情報取得API問い合わせが失敗\n%s");
const std::string EDIT_PAGES_SUCCEEDED =
    toMs932("USERSID[%d] 追加情報取得のためのスケジュール変更情報取得API問い合わせが成功");
const std::string EDIT_PAGES_LIBRARY_FAILURE =
    toMs932("USERSID[%d] 追加情報取得のためのスケジュール変更情報取得API問い合わせが失敗\n%s(%d)");
const std::string EDIT_PAGES_END =
    toMs932("USERSID[%d] ▲追加情報取得のためのスケジュール詳細情報取得API問い合わせ終了");
const char* const EDIT_PAGES_API_FAILED = "HvTAPIClient::getSchUsersAdditionalData api failed";
const char* const EDIT_PAGES_ACCESS_FAILED =
    "HvTAPIClient::getSchUsersAdditionalData access failed";

// Display settings: start, failure (error text), success, library failure (message, code),
// end (elapsed milliseconds).
const std::string SETTINGS_START =
    toMs932("USERSID[%d] ▼スケジュール表示設定情報取得API問い合わせ開始");
const std::string SETTINGS_FAILED =
    toMs932("USERSID[%d] スケジュール表示設定情報取得API問い合わせが失敗\n%s");
const std::string SETTINGS_SUCCEEDED =
    toMs932("USERSID[%d] スケジュール表示設定情報取得API問い合わせが成功");
const std::string SETTINGS_LIBRARY_FAILURE =
    toMs932("USERSID[%d] スケジュール表示設定情報取得API問い合わせが失敗\n%s(%d)");
const std::string SETTINGS_END =
    toMs932("USERSID[%d] ▲スケジュール表示設定情報取得API問い合わせ終了 (%s msec)");
const char* const SETTINGS_API_FAILED = "HvTAPIClient::getGeneralSettings failed";

}  // namespace

std::map<std::string, HvTSchUser> HvTAPIClient::getSchUsersAdditionalData(
    HvTUser& user, const std::map<std::string, HvTSchUser>& schedules) {
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatInt(EDIT_PAGES_START, usersId));
    std::map<std::string, HvTSchUser> result;
    try {
        HvTAPISchUserAdditionalInfoRequest request;
        HvTAPISchUserAdditionalInfoResponse response;
        response.setSchedules(schedules);
        const std::string body = request.buildBody(user.getRssId(), user.getSToken(), schedules);
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() != HvTAPIConstants::STATUS_OK) {
            Logger::error(formatLine(EDIT_PAGES_FAILED, usersId, response.getErrorMessage()));
            throw HvTAPIException(EDIT_PAGES_API_FAILED, 0);
        }
        Logger::debug(formatInt(EDIT_PAGES_SUCCEEDED, usersId));
        result = response.getSchedules();
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(EDIT_PAGES_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        throw HvTAPIException(EDIT_PAGES_ACCESS_FAILED, 0);
    }
    Logger::debug(formatInt(EDIT_PAGES_END, usersId));
    return result;
}

void HvTAPIClient::getGeneralSettings(HvTUser& user) {
    const Outbound::Stopwatch stopwatch;
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatInt(SETTINGS_START, usersId));
    try {
        HvTAPIGeneralSettingsRequest request;
        HvTAPIGeneralSettingsResponse response;
        const std::string body = request.buildBody(user.getRssId(), user.getSToken());
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() != HvTAPIConstants::STATUS_OK) {
            Logger::error(formatLine(SETTINGS_FAILED, usersId, response.getErrorMessage()));
            throw HvTAPIException(SETTINGS_API_FAILED, 0);
        }
        Logger::debug(formatInt(SETTINGS_SUCCEEDED, usersId));
        user.setUnit(response.getUnit());
        user.setOpenPerm(response.getOpenPerm());
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(SETTINGS_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        throw HvTAPIException(SETTINGS_API_FAILED, 0);
    }
    Logger::debug(formatLine(SETTINGS_END, usersId, stopwatch.millisText()));
}

}  // namespace Qmsy::API
