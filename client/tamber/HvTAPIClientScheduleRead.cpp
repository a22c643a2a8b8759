// The client's schedule reads by id: full records, and a schedule's creation and update times.
#include <Poco/Exception.h>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchUserInfoRequest.h"
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"
#include "net/LogLine.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Records by id: start, failure (error text), success, library failure (display text,
// code), end.
const std::string READ_START = toMs932("USERSID[%d] ▼スケジュール詳細情報取得API問い合わせ開始");
const std::string READ_FAILED =
    toMs932("USERSID[%d] スケジュール詳細情報取得API問い合わせが失敗\n%s");
const std::string READ_SUCCEEDED =
    toMs932("USERSID[%d] スケジュール詳細情報取得API問い合わせが成功");
const std::string READ_LIBRARY_FAILURE =
    toMs932("USERSID[%d] スケジュール詳細情報取得API問い合わせが失敗\n%s(%d)");
const std::string READ_END = toMs932("USERSID[%d] ▲スケジュール詳細情報取得API問い合わせ終了");
const char* const READ_API_FAILED = "HvTAPIClient::getSchUsers api failed";
const char* const READ_ACCESS_FAILED = "HvTAPIClient::getSchUsers access failed";

// Creation and update times: start (schedule id), success, failure (error text), the
// failure's exception line (class label, message), end.
const std::string TIMES_START = toMs932("USERSID[%d] ▼スケジュール作成日と更新日取得開始（ID=%s）");
const std::string TIMES_SUCCEEDED =
    toMs932("USERSID[%d] スケジュール詳細情報取得API問い合わせ(作成日と更新日)が成功");
const std::string TIMES_FAILED =
    toMs932("USERSID[%d] スケジュール詳細情報取得API問い合わせ(作成日と更新日)が失敗\n%s");
const char* const TIMES_EXCEPTION = "ERROR[%s: %s]";
const char* const TIMES_API_FAILED = "HvTAPIClient::getScheduleCreTimeAndUpdTime failed";
const std::string TIMES_END = toMs932("USERSID[%d] ▲スケジュール作成日と更新日取得終了");

}  // namespace

std::map<std::string, HvTSchUser> HvTAPIClient::getSchUsers(HvTUser& user,
                                                            const std::set<std::string>& ids) {
    return readSchUsers(user, ids, periodBegin_.toText(), periodEnd_.toText());
}

std::map<std::string, HvTSchUser> HvTAPIClient::readSchUsers(HvTUser& user,
                                                             const std::set<std::string>& ids,
                                                             const std::string& first,
                                                             const std::string& last) {
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatInt(READ_START, usersId));
    std::map<std::string, HvTSchUser> result;
    try {
        HvTAPISchUserInfoRequest request;
        HvTAPISchUserInfoResponse response;
        response.setRequestedIds(ids);
        response.setRepeatWindow(first, last);
        const std::string body = request.buildBody(user.getRssId(), user.getSToken(), ids);
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() != HvTAPIConstants::STATUS_OK) {
            Logger::error(formatLine(READ_FAILED, usersId, response.getErrorMessage()));
            throw HvTAPIException(READ_API_FAILED, 0);
        }
        Logger::debug(formatInt(READ_SUCCEEDED, usersId));
        result = response.getSchedules();
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(READ_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        throw HvTAPIException(READ_ACCESS_FAILED, 0);
    }
    Logger::debug(formatInt(READ_END, usersId));
    return result;
}

int32_t HvTAPIClient::getScheduleCreTimeAndUpdTime(HvTUser& user, HvTSchUser& schedule) {
    const int32_t usersId = user.getSyncUsersId();
    const std::string id = schedule.getId();
    Logger::debug(formatLine(TIMES_START, usersId, id));
    HvTAPISchUserInfoRequest request;
    HvTAPISchUserInfoResponse response;
    const std::set<std::string> ids = {id};
    response.setRequestedIds(ids);
    response.setRepeatWindow(periodBegin_.toText(), periodEnd_.toText());
    const std::string body = request.buildBody(user.getRssId(), user.getSToken(), ids);
    callAPI(user, request, response, body, apiWait_);
    int32_t result = 1;
    if (response.getStatus() == HvTAPIConstants::STATUS_OK) {
        Logger::debug(formatInt(TIMES_SUCCEEDED, usersId));
        const auto read = response.getSchedules().find(id);
        if (read != response.getSchedules().end()) {
            schedule.setCreTime(read->second.getCreTime());
            schedule.setUpdTime(read->second.getUpdTime());
            result = 0;
        } else {
            Logger::debug(formatLine(TIMES_FAILED, usersId, response.getErrorMessage()));
        }
    } else {
        Logger::debug(formatLine(TIMES_FAILED, usersId, response.getErrorMessage()));
        Logger::debug(formatLine(TIMES_EXCEPTION, HvTAPIException(TIMES_API_FAILED, 0).name(),
                                 TIMES_API_FAILED));
    }
    Logger::debug(formatInt(TIMES_END, usersId));
    return result;
}

}  // namespace Qmsy::API
