// The client's schedule reads by id: full records, and a schedule's creation and update times.
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchUserInfoRequest.h"
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "net/LogLine.h"
#include "net/OperationLogger.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Records by id.
const Outbound::OperationTexts& readTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼スケジュール詳細情報取得API問い合わせ開始", "▲スケジュール詳細情報取得API問い合わせ終了",
        "スケジュール詳細情報取得API問い合わせ", Outbound::Elapsed::NONE);
    return TEXTS;
}
const char* const READ_API_FAILED = "HvTAPIClient::getSchUsers api failed";
const char* const READ_ACCESS_FAILED = "HvTAPIClient::getSchUsers access failed";

// Creation and update times: the frame (its start with the schedule id), the exception line of
// a failure (class label, message).
const Outbound::OperationTexts& timesTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼スケジュール作成日と更新日取得開始（ID=%s）", "▲スケジュール作成日と更新日取得終了",
        "スケジュール詳細情報取得API問い合わせ(作成日と更新日)", Outbound::Elapsed::NONE);
    return TEXTS;
}
const char* const TIMES_EXCEPTION = "ERROR[%s: %s]";
const char* const TIMES_API_FAILED = "HvTAPIClient::getScheduleCreTimeAndUpdTime failed";

}  // namespace

// Uses the synchronisation period as the repeat window; readSchUsers takes the window from the
// caller.
std::map<std::string, HvTSchUser> HvTAPIClient::getSchUsers(HvTUser& user,
                                                            const std::set<std::string>& ids) {
    return readSchUsers(user, ids, periodBegin_.toText(), periodEnd_.toText());
}

// Before the call, the response is told which ids were asked for and the window in which
// occurrence dates are kept. A non-success throws HvTAPIException with code 0: REFUSED gets the
// "api failed" text, and every other outcome gets the "access failed" text.
std::map<std::string, HvTSchUser> HvTAPIClient::readSchUsers(HvTUser& user,
                                                             const std::set<std::string>& ids,
                                                             const std::string& first,
                                                             const std::string& last) {
    Outbound::OperationLogger log(user.getSyncUsersId(), readTexts());
    HvTAPISchUserInfoRequest request;
    HvTAPISchUserInfoResponse response;
    response.setRequestedIds(ids);
    response.setRepeatWindow(first, last);
    const auto body = [&] { return request.buildBody(user.getRssId(), user.getSToken(), ids); };
    const auto outcome =
        callReported(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY);
    if (outcome != Outbound::CallOutcome::SUCCEEDED) {
        throw HvTAPIException(
            outcome == Outbound::CallOutcome::REFUSED ? READ_API_FAILED : READ_ACCESS_FAILED, 0);
    }
    return response.getSchedules();
}

// Copies only the creation and update times from a fresh read of the schedule's id, leaving its
// other fields as they are. Returns 0 on success and 1 when the reply's status is not OK or the
// reply lacks the id.
int32_t HvTAPIClient::getScheduleCreTimeAndUpdTime(HvTUser& user, HvTSchUser& schedule) {
    const std::string id = schedule.getId();
    const Outbound::OperationTexts texts = detail::startingWith(timesTexts(), id);
    Outbound::OperationLogger log(user.getSyncUsersId(), texts);
    HvTAPISchUserInfoRequest request;
    HvTAPISchUserInfoResponse response;
    const std::set<std::string> ids = {id};
    response.setRequestedIds(ids);
    response.setRepeatWindow(periodBegin_.toText(), periodEnd_.toText());
    // The body is built right away, since callAPI takes the text itself rather than a builder.
    const std::string body = request.buildBody(user.getRssId(), user.getSToken(), ids);
    // A failure of the network library passes, and a failed reply is only a debug line.
    callAPI(user, request, response, body, apiWait_);
    // The failure line, with the reply's error message, is built once and serves both failure
    // paths below.
    const std::string failed = log.prefix() + formatLine(texts.failure, response.getErrorMessage());
    // The exception is built only for its name in the debug line and is never thrown, so callers
    // see only the return code.
    if (response.getStatus() != HvTAPIConstants::STATUS_OK) {
        Logger::debug(failed);
        Logger::debug(formatLine(TIMES_EXCEPTION, HvTAPIException(TIMES_API_FAILED, 0).name(),
                                 TIMES_API_FAILED));
        return 1;
    }
    // Success is logged before the id is checked, so a reply without the id logs both the success
    // line and the failure line.
    log.success(texts.success);
    const auto read = response.getSchedules().find(id);
    if (read == response.getSchedules().end()) {
        Logger::debug(failed);
        return 1;
    }
    schedule.setCreTime(read->second.getCreTime());
    schedule.setUpdTime(read->second.getUpdTime());
    return 0;
}

}  // namespace Qmsy::API
