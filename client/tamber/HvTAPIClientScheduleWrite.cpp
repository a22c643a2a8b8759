// The client's schedule writes: delete, the add permission, add and update.
#include <Poco/Exception.h>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchUserDeleteRequest.h"
#include "client/tamber/api/HvTAPISchUserDeleteResponse.h"
#include "client/tamber/api/HvTAPISchUserEntryRequest.h"
#include "client/tamber/api/HvTAPISchUserEntryResponse.h"
#include "client/tamber/detail/RepeatDates.h"
#include "client/tamber/detail/Utf8Excerpt.h"
#include "net/LogLine.h"
#include "net/Stopwatch.h"
#include "runtime/Constants.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"
#include "store/Log.h"
#include "store/LogService.h"
#include "store/ServiceManager.h"

namespace Qmsy::API {

namespace {

namespace Constants = HvTAPIConstants;
using iCal::CICalendarDateTime;
using Outbound::formatLine;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Delete: outside the period (whole schedule, one date), no permission, start, success,
// failure (error text), library failure (message, code), end (elapsed milliseconds).
const std::string DELETE_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール削除です");
const std::string DELETE_PART_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール一部削除です");
const std::string DELETE_NOT_PERMITTED =
    toMs932("USERSID[%d] スケジュール情報削除権限がありません");
const std::string DELETE_START = toMs932("USERSID[%d] ▼スケジュール情報削除API問い合わせ開始");
const std::string DELETE_SUCCEEDED = toMs932("USERSID[%d] スケジュール情報削除API問い合わせが成功");
const std::string DELETE_FAILED =
    toMs932("USERSID[%d] スケジュール情報削除API問い合わせが失敗\n%s");
const std::string DELETE_LIBRARY_FAILURE =
    toMs932("USERSID[%d] スケジュール情報削除API問い合わせが失敗\n%s(%d)");
const std::string DELETE_END =
    toMs932("USERSID[%d] ▲スケジュール情報削除API問い合わせ終了 (%s msec)");

// The add permission: start (user id, day), failure (class label), end.
const std::string PERMISSION_START =
    toMs932("USERSID[%d] ▼スケジュール追加権限取得開始（ユーザID=%s, 日=%s）");
const char* const STEP_FAILED = "ERROR[%s]";
const std::string PERMISSION_END = toMs932("USERSID[%d] ▲スケジュール追加権限取得終了");

// Add.
const std::string ADD_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール登録です");
const std::string ADD_NOT_PERMITTED = toMs932("USERSID[%d] スケジュール情報登録権限がありません");
const std::string VIEWERS_REFUSED_TEXT = toMs932("閲覧先登録不可のため登録できません");
const std::string SECRET_REFUSED_TEXT =
    toMs932("シークレットスケジュール登録不可のため登録できません");
const std::string ADD_START = toMs932("USERSID[%d] ▼スケジュール情報登録API問い合わせ開始");
const std::string ADD_SUCCEEDED = toMs932("USERSID[%d] スケジュール情報登録API問い合わせが成功");
const std::string PART_DELETE_FAILED = toMs932("USERSID[%d] 定期スケジュールの部分削除に失敗 : %s");
const std::string ADD_FAILED = toMs932("USERSID[%d] スケジュール情報登録API問い合わせが失敗\n%s");
const std::string ADD_LIBRARY_FAILURE =
    toMs932("USERSID[%d] スケジュール情報登録API問い合わせが失敗\n%s(%d)");
const std::string ADD_END = toMs932("USERSID[%d] ▲スケジュール情報登録API問い合わせ終了 (%s msec)");
// An "ok" that names no schedule: the client cannot know the schedule, so it counts as not
// registered.
const char* const ADD_WITHOUT_ID =
    "USERSID[%d] The groupware answered the schedule entry \"ok\" without a schedule id: "
    "taken as not registered";
// A refused add's row: the groupware's error text and the title excerpt.
const char* const REFUSED_ROW = "%s : %s";

// Update.
const std::string UPDATE_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール更新です");
const std::string UPDATE_PART_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール一部更新です");
const std::string UPDATE_NOT_PERMITTED =
    toMs932("USERSID[%d] スケジュール情報変更権限がありません");
const std::string UPDATE_NOT_PERMITTED_ROW =
    toMs932("スケジュール情報更新権限がないため同期処理をスキップします : %s");
const std::string VIEWERS_DROPPED_TEXT =
    toMs932("閲覧先登録不可のため、閲覧先が「すべてのユーザー」のスケジュールとして更新します");
const std::string SECRET_DROPPED_TEXT = toMs932(
    "シークレットスケジュール登録不可のため、シークレットではないスケジュールとして更新します");
const std::string UPDATE_START = toMs932("USERSID[%d] ▼スケジュール情報更新API問い合わせ開始");
const std::string UPDATE_SUCCEEDED = toMs932("USERSID[%d] スケジュール情報更新API問い合わせが成功");
const std::string PART_DELETE = toMs932("USERSID[%d] 定期スケジュールの部分削除を実施 : %s");
const std::string UPDATE_FAILED =
    toMs932("USERSID[%d] スケジュール情報更新API問い合わせが失敗\n%s");
const std::string UPDATE_LIBRARY_FAILURE =
    toMs932("USERSID[%d] スケジュール情報更新API問い合わせが失敗\n%s(%d)");
const std::string UPDATE_END =
    toMs932("USERSID[%d] ▲スケジュール情報更新API問い合わせ終了 (%s msec)");

// A restricted disclosure whose permission could not be read: nothing is sent.
const char* const ADD_OPEN_PERM_UNKNOWN =
    "USERSID[%d] The user's permission to restrict a schedule's disclosure could not be read: "
    "the schedule is not registered";
const char* const UPDATE_OPEN_PERM_UNKNOWN =
    "USERSID[%d] The user's permission to restrict a schedule's disclosure could not be read: "
    "the schedule is not changed";
// A date to delete after a write that is no day "yyyymmdd" (the date).
const char* const BAD_DELETE_DATE =
    "USERSID[%d] A date to delete from the repeating schedule is not a date, passed over: %s";

// Rows of the user's history: type and the characters of the title they quote.
constexpr int32_t HISTORY_TYPE = 30;
constexpr std::size_t TITLE_EXCERPT_CHARACTERS = 50;

const char* const PREFIX = "USERSID[%d] ";

// A line made of the "USERSID[%d] " prefix and an MS932 text.
std::string prefixed(int32_t usersId, const std::string& text) {
    return formatInt(PREFIX, usersId) + text;
}

// The schedule's title as history rows quote it: its first characters, MS932.
std::string titleExcerpt(const HvTSchUser& schedule) {
    return toMs932(detail::utf8Excerpt(schedule.getDetail(), TITLE_EXCERPT_CHARACTERS));
}

// Writes a warning row (MS932 `message`) into the history of the user's users row; a user
// without one has no history, and nothing is written.
void writeHistoryRow(const HvTUser& user, const char* messageCode, const std::string& message) {
    if (!user.hasUsersRow()) {
        return;
    }
    const std::string code =
        std::string(Qmsy::DB::Log::CODE_CATEGORY_11) + Qmsy::DB::Log::CODE_DETAIL_00 + messageCode;
    Qmsy::Service::ServiceManager::getInstance().getLogService().warn(code, message, HISTORY_TYPE,
                                                                      user.getSyncUsersId());
}

bool isNewInterface(double version) {
    return version >= 2.5;
}

// True when `schedule` is seen by fewer than all users: secret (level "1") before version
// 2.5, any public level but "open" from it on.
bool isRestricted(const HvTSchUser& schedule, bool newInterface) {
    return newInterface ? schedule.getPublicLevel() != Constants::PUBLIC_LEVEL_OPEN
                        : schedule.getLevel() == Constants::LEVEL_SECRET;
}

}  // namespace

bool HvTAPIClient::deleteSchedule(HvTUser& user, HvTSchUser& schedule, const std::string& kind,
                                  const std::string& date) {
    const Outbound::Stopwatch stopwatch;
    const int32_t usersId = user.getSyncUsersId();
    if (kind == Constants::MODIFY_KIND_ALL) {
        if (!overlapsPeriod(schedule.getStartDate(), schedule.getEndDate())) {
            Logger::warn(formatInt(DELETE_OUTSIDE, usersId));
            return false;
        }
    } else if (!isInPeriod(date)) {
        Logger::debug(formatInt(DELETE_PART_OUTSIDE, usersId));
        return false;
    }
    // Only the whole schedule going makes its id gone: a date of a repeating schedule, or
    // the dates from one on, leave the rest of the series to be read.
    const bool whole = kind == Constants::MODIFY_KIND_ALL || !schedule.isRepeat();
    if (schedule.getAccessDel() != Constants::ACCESS_DEL_ON) {
        Logger::warn(formatInt(DELETE_NOT_PERMITTED, usersId));
        if (whole) {
            scheduleCache_.erase(schedule.getId());
            deletedScheduleIds_.insert(schedule.getId());
        }
        return false;
    }

    Logger::debug(formatInt(DELETE_START, usersId));
    bool failed = true;
    try {
        HvTAPISchUserDeleteRequest request;
        HvTAPISchUserDeleteResponse response;
        const std::string body =
            request.buildBody(user.getRssId(), user.getSToken(), schedule, kind, date);
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() == Constants::STATUS_OK) {
            Logger::debug(formatInt(DELETE_SUCCEEDED, usersId));
            // A series cut short is read afresh: the cached record still holds what went.
            scheduleCache_.erase(schedule.getId());
            if (whole) {
                deletedScheduleIds_.insert(schedule.getId());
            }
            failed = false;
        } else {
            Logger::error(formatLine(DELETE_FAILED, usersId, response.getErrorMessage()));
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(DELETE_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        failed = true;
    }
    Logger::debug(formatLine(DELETE_END, usersId, stopwatch.millisText()));
    return failed;
}

bool HvTAPIClient::canAddSchedule(HvTUser& user, const CICalendarDateTime& day) {
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatLine(PERMISSION_START, usersId, user.getId(), day.toText()));
    bool failed = false;
    try {
        const DateProcList view = {{day.toText(), Constants::PROC_DAY}};
        const HvTSchedules listed = getSchedules(HvTSchedules(), user, view, false, false, false);
        user.setAccessAdd(listed.getAccessAdd());
    } catch (const HvTAPIException& e) {
        Logger::error(formatLine(STEP_FAILED, e.what()));
        failed = true;
    }
    Logger::debug(formatInt(PERMISSION_END, usersId));
    return failed;
}

bool HvTAPIClient::addSchedule(HvTUser& user, HvTSchUser& schedule) {
    const int32_t usersId = user.getSyncUsersId();
    if (user.getAccessAdd().empty()) {
        CICalendarDateTime day = CICalendarDateTime::nowUtc();
        day.parse(schedule.getStartDate());
        canAddSchedule(user, day);
    }
    if (!overlapsPeriod(schedule.getStartDate(), schedule.getEndDate())) {
        Logger::warn(formatInt(ADD_OUTSIDE, usersId));
        return false;
    }
    if (user.getAccessAdd() != Constants::ACCESS_ADD_ON) {
        Logger::warn(formatInt(ADD_NOT_PERMITTED, usersId));
        return true;
    }
    const bool newInterface = isNewInterface(version_);
    if (isRestricted(schedule, newInterface)) {
        if (!knowOpenPerm(user)) {
            Logger::error(formatInt(ADD_OPEN_PERM_UNKNOWN, usersId));
            return true;
        }
        if (user.getOpenPerm() != Constants::OPEN_PERM_ON) {
            const std::string& refused = newInterface ? VIEWERS_REFUSED_TEXT : SECRET_REFUSED_TEXT;
            Logger::warn(prefixed(usersId, refused));
            writeHistoryRow(user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_ADD, refused);
            return true;
        }
    }

    const Outbound::Stopwatch stopwatch;
    Logger::debug(formatInt(ADD_START, usersId));
    bool failed = true;
    try {
        HvTAPISchUserEntryRequest request;
        HvTAPISchUserEntryResponse response;
        const std::string body =
            request.buildBody(user.getRssId(), user.getSToken(), schedule, true, newInterface,
                              Constants::OPEN_PERM_ON, Constants::MODIFY_KIND_ALL, std::string());
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() == Constants::STATUS_OK && response.getSid().empty()) {
            Logger::error(formatInt(ADD_WITHOUT_ID, usersId));
        } else if (response.getStatus() == Constants::STATUS_OK) {
            Logger::debug(formatInt(ADD_SUCCEEDED, usersId));
            schedule.setId(response.getSid());
            schedule.setAccessMod(Constants::ACCESS_MOD_ON);
            schedule.setAccessDel(Constants::ACCESS_DEL_ON);
            deleteWrittenDates(user, schedule, false);
            refreshTimes(user, schedule, ADD_LIBRARY_FAILURE);
            scheduleCache_[schedule.getId()] = schedule;
            failed = false;
        } else {
            Logger::error(formatLine(ADD_FAILED, usersId, response.getErrorMessage()));
            if (response.getErrorNo() == Constants::ERRNO_2123 ||
                response.getErrorNo() == Constants::ERRNO_2124) {
                writeHistoryRow(
                    user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_ADD,
                    formatLine(REFUSED_ROW, response.getErrorMessage(), titleExcerpt(schedule)));
            }
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(ADD_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        failed = true;
    }
    Logger::debug(formatLine(ADD_END, usersId, stopwatch.millisText()));
    return failed;
}

bool HvTAPIClient::updateSchedule(HvTUser& user, HvTSchUser& schedule, const std::string& kind,
                                  const std::string& day) {
    const int32_t usersId = user.getSyncUsersId();
    if (kind == Constants::MODIFY_KIND_ALL) {
        if (!overlapsPeriod(schedule.getStartDate(), schedule.getEndDate())) {
            Logger::warn(formatInt(UPDATE_OUTSIDE, usersId));
            return false;
        }
    } else if (!isInPeriod(day)) {
        Logger::debug(formatInt(UPDATE_PART_OUTSIDE, usersId));
        return false;
    }
    if (schedule.getAccessMod() != Constants::ACCESS_MOD_ON) {
        Logger::warn(formatInt(UPDATE_NOT_PERMITTED, usersId));
        writeHistoryRow(user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_UPDATE,
                        formatLine(UPDATE_NOT_PERMITTED_ROW, titleExcerpt(schedule)));
        scheduleCache_[schedule.getId()] = schedule;
        return false;
    }
    const bool newInterface = isNewInterface(version_);
    if (isRestricted(schedule, newInterface)) {
        if (!knowOpenPerm(user)) {
            Logger::error(formatInt(UPDATE_OPEN_PERM_UNKNOWN, usersId));
            return true;
        }
        // Sent all the same: the body then carries the disclosure for all users.
        if (user.getOpenPerm() != Constants::OPEN_PERM_ON) {
            const std::string& dropped = newInterface ? VIEWERS_DROPPED_TEXT : SECRET_DROPPED_TEXT;
            Logger::warn(prefixed(usersId, dropped));
            writeHistoryRow(user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_UPDATE, dropped);
        }
    }

    const Outbound::Stopwatch stopwatch;
    Logger::debug(formatInt(UPDATE_START, usersId));
    bool failed = true;
    try {
        HvTAPISchUserEntryRequest request;
        HvTAPISchUserEntryResponse response;
        const std::string body =
            request.buildBody(user.getRssId(), user.getSToken(), schedule, false, newInterface,
                              user.getOpenPerm(), kind, day);
        callAPI(user, request, response, body, apiWait_);
        if (response.getStatus() == Constants::STATUS_OK) {
            Logger::debug(formatInt(UPDATE_SUCCEEDED, usersId));
            deleteWrittenDates(user, schedule, true);
            refreshTimes(user, schedule, UPDATE_LIBRARY_FAILURE);
            scheduleCache_[schedule.getId()] = schedule;
            failed = false;
        } else {
            Logger::error(formatLine(UPDATE_FAILED, usersId, response.getErrorMessage()));
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(UPDATE_LIBRARY_FAILURE, usersId, e.displayText(), e.code()));
        failed = true;
    }
    Logger::debug(formatLine(UPDATE_END, usersId, stopwatch.millisText()));
    return failed;
}

bool HvTAPIClient::knowOpenPerm(HvTUser& user) {
    if (!user.getOpenPerm().empty()) {
        return true;
    }
    const auto read = openPermsRead_.find(user.getLoginId());
    if (read != openPermsRead_.end()) {
        user.setOpenPerm(read->second);
    } else {
        try {
            getGeneralSettings(user);
        } catch (const HvTAPIException&) {
            return false;
        }
        openPermsRead_[user.getLoginId()] = user.getOpenPerm();
    }
    return !user.getOpenPerm().empty();
}

void HvTAPIClient::deleteWrittenDates(HvTUser& user, HvTSchUser& schedule, bool update) {
    const int32_t usersId = user.getSyncUsersId();
    for (const std::string& day : schedule.deleteDates) {
        if (update && schedule.serverDeleteDates.count(day) != 0) {
            continue;
        }
        if (!detail::isDateText(day)) {
            Logger::warn(formatLine(BAD_DELETE_DATE, usersId, Logger::shorten(day)));
            continue;
        }
        if (update) {
            Logger::debug(formatLine(PART_DELETE, usersId, day));
        }
        if (deleteSchedule(user, schedule, Constants::MODIFY_KIND_THIS, day)) {
            Logger::warn(formatLine(PART_DELETE_FAILED, usersId, day));
        }
    }
}

void HvTAPIClient::refreshTimes(HvTUser& user, HvTSchUser& schedule,
                                const std::string& failureLine) {
    // The write itself has succeeded: a failure here must not report it as failed, or the
    // caller would enter the schedule again.
    try {
        getScheduleCreTimeAndUpdTime(user, schedule);
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(failureLine, user.getSyncUsersId(), e.displayText(), e.code()));
    }
}

}  // namespace Qmsy::API
