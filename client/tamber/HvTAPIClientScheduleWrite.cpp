// The client's schedule writes: delete, the add permission, add and update.
#include <Poco/Exception.h>

#include <boost/algorithm/string/join.hpp>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchUserDeleteRequest.h"
#include "client/tamber/api/HvTAPISchUserDeleteResponse.h"
#include "client/tamber/api/HvTAPISchUserEntryRequest.h"
#include "client/tamber/api/HvTAPISchUserEntryResponse.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "client/tamber/detail/RepeatDates.h"
#include "client/tamber/detail/Utf8Excerpt.h"
#include "net/LogLine.h"
#include "net/OperationLogger.h"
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

// The frame of a write: its texts, the end line with the elapsed milliseconds.
Outbound::OperationTexts writeTexts(const std::string& start, const std::string& end,
                                    const std::string& name) {
    return detail::groupwareTexts(start, end, name, Outbound::Elapsed::WHOLE_MILLISECONDS);
}

// Delete: outside the period (whole schedule, one date), no permission, the frame.
const std::string DELETE_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール削除です");
const std::string DELETE_PART_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール一部削除です");
const std::string DELETE_NOT_PERMITTED =
    toMs932("USERSID[%d] スケジュール情報削除権限がありません");
// A deletion answered -10008, the schedule unknown (its id).
const char* const DELETE_UNKNOWN =
    "USERSID[%d] The groupware does not know the schedule %s (-10008): it is taken as deleted";
const Outbound::OperationTexts& deleteTexts() {
    static const Outbound::OperationTexts TEXTS =
        writeTexts("▼スケジュール情報削除API問い合わせ開始",
                   "▲スケジュール情報削除API問い合わせ終了", "スケジュール情報削除API問い合わせ");
    return TEXTS;
}

// The add permission: the frame (its start with the user id and the day), a failure (class
// label).
const Outbound::OperationTexts& permissionTexts() {
    static const Outbound::OperationTexts TEXTS =
        detail::groupwareFrame("▼スケジュール追加権限取得開始（ユーザID=%s, 日=%s）",
                               "▲スケジュール追加権限取得終了", Outbound::Elapsed::NONE);
    return TEXTS;
}

// Add.
const std::string ADD_OUTSIDE = toMs932("USERSID[%d] 同期範囲外のスケジュール登録です");
const std::string ADD_NOT_PERMITTED = toMs932("USERSID[%d] スケジュール情報登録権限がありません");
const std::string VIEWERS_REFUSED_TEXT = toMs932("閲覧先登録不可のため登録できません");
const std::string SECRET_REFUSED_TEXT =
    toMs932("シークレットスケジュール登録不可のため登録できません");
const Outbound::OperationTexts& addTexts() {
    static const Outbound::OperationTexts TEXTS =
        writeTexts("▼スケジュール情報登録API問い合わせ開始",
                   "▲スケジュール情報登録API問い合わせ終了", "スケジュール情報登録API問い合わせ");
    return TEXTS;
}
const std::string PART_DELETE_FAILED = toMs932("USERSID[%d] 定期スケジュールの部分削除に失敗 : %s");
// An "ok" that names no schedule: the client cannot know the schedule, so it counts as not
// registered.
const char* const ADD_WITHOUT_ID =
    "The groupware answered the schedule entry \"ok\" without a schedule id: "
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
const Outbound::OperationTexts& updateTexts() {
    static const Outbound::OperationTexts TEXTS =
        writeTexts("▼スケジュール情報更新API問い合わせ開始",
                   "▲スケジュール情報更新API問い合わせ終了", "スケジュール情報更新API問い合わせ");
    return TEXTS;
}
const std::string PART_DELETE = toMs932("USERSID[%d] 定期スケジュールの部分削除を実施 : %s");

// A restricted disclosure whose permission could not be read: nothing is sent.
const char* const ADD_OPEN_PERM_UNKNOWN =
    "USERSID[%d] The user's permission to restrict a schedule's disclosure could not be read: "
    "the schedule is not registered";
const char* const UPDATE_OPEN_PERM_UNKNOWN =
    "USERSID[%d] The user's permission to restrict a schedule's disclosure could not be read: "
    "the schedule is not changed";
// Dates to delete after a write of a schedule that does not repeat (the dates).
const char* const NOT_REPEATING_DELETE_DATES =
    "USERSID[%d] The schedule does not repeat: its dates to delete are passed over: %s";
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

// The key under which the open permission read for `user` is remembered: the groupware user
// (its id), else the users row; empty when neither is known.
std::string groupwareUserKey(const HvTUser& user) {
    if (!user.getId().empty()) {
        return "id " + user.getId();
    }
    return user.hasUsersRow() ? "row " + std::to_string(user.getSyncUsersId()) : std::string();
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
    return removeSchedule(user, schedule, kind, date) == Removal::FAILED;
}

HvTAPIClient::Removal HvTAPIClient::removeSchedule(HvTUser& user, HvTSchUser& schedule,
                                                   const std::string& kind,
                                                   const std::string& date) {
    const int32_t usersId = user.getSyncUsersId();
    if (kind == Constants::MODIFY_KIND_ALL) {
        if (!overlapsPeriod(schedule.getStartDate(), schedule.getEndDate())) {
            Logger::warn(formatInt(DELETE_OUTSIDE, usersId));
            return Removal::SKIPPED;
        }
    } else if (!isInPeriod(date)) {
        Logger::debug(formatInt(DELETE_PART_OUTSIDE, usersId));
        return Removal::SKIPPED;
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
        return Removal::SKIPPED;
    }

    Outbound::OperationLogger log(usersId, deleteTexts());
    HvTAPISchUserDeleteRequest request;
    HvTAPISchUserDeleteResponse response;
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), schedule, kind, date);
    };
    // The groupware not knowing the schedule means that it is gone (a deletion whose answer
    // was lost and that was sent again finds it so): a whole deletion is done.
    bool unknown = false;
    const auto outcome = log.callReported(
        [&] {
            callBuilt(user, request, response, body, apiWait_);
            unknown = response.getStatus() == Constants::STATUS_NG &&
                      response.getErrorNo() == Constants::ERRNO_10008;
            if (unknown && whole) {
                Logger::warn(
                    formatLine(DELETE_UNKNOWN, usersId, Logger::shorten(schedule.getId())));
            }
            return Outbound::ReplyStatus{
                response.getStatus() == Constants::STATUS_OK || (unknown && whole),
                response.getErrorMessage()};
        },
        Outbound::LOG_ONLY);
    // A series cut short is read afresh: the cached record still holds what went. So is one
    // the groupware does not know, which a read by id then finds gone.
    if (outcome == Outbound::CallOutcome::SUCCEEDED || unknown) {
        scheduleCache_.erase(schedule.getId());
    }
    if (outcome != Outbound::CallOutcome::SUCCEEDED) {
        return Removal::FAILED;
    }
    if (whole) {
        deletedScheduleIds_.insert(schedule.getId());
    }
    return Removal::DELETED;
}

bool HvTAPIClient::canAddSchedule(HvTUser& user, const CICalendarDateTime& day) {
    Outbound::OperationLogger log(
        user.getSyncUsersId(), detail::startingWith(permissionTexts(), user.getId(), day.toText()));
    try {
        const DateProcList view = {{day.toText(), Constants::PROC_DAY}};
        const HvTSchedules listed = getSchedules(HvTSchedules(), user, view, false, false, false);
        user.setAccessAdd(listed.getAccessAdd());
    } catch (const HvTAPIException& e) {
        Logger::error(formatLine(detail::STEP_FAILED, e.what()));
        return true;
    }
    return false;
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

    Outbound::OperationLogger log(usersId, addTexts());
    HvTAPISchUserEntryRequest request;
    HvTAPISchUserEntryResponse response;
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), schedule, true, newInterface,
                                 Constants::OPEN_PERM_ON, Constants::MODIFY_KIND_ALL,
                                 std::string());
    };
    const auto outcome = call(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY);
    if (outcome == Outbound::CallOutcome::REFUSED &&
        (response.getErrorNo() == Constants::ERRNO_2123 ||
         response.getErrorNo() == Constants::ERRNO_2124)) {
        writeHistoryRow(
            user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_ADD,
            formatLine(REFUSED_ROW, response.getErrorMessage(), titleExcerpt(schedule)));
    }
    if (outcome != Outbound::CallOutcome::SUCCEEDED) {
        return true;
    }
    if (response.getSid().empty()) {
        log.failure(ADD_WITHOUT_ID, Outbound::LOG_ONLY);
        return true;
    }
    log.success(log.texts().success);
    schedule.setId(response.getSid());
    schedule.setAccessMod(Constants::ACCESS_MOD_ON);
    schedule.setAccessDel(Constants::ACCESS_DEL_ON);
    const bool asWritten = deleteWrittenDates(user, schedule, false);
    refreshTimes(log, user, schedule);
    cacheWritten(schedule, asWritten);
    return false;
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
        // Nothing was sent: the cache keeps what the groupware holds, not the change.
        writeHistoryRow(user, Qmsy::Const::MESSAGE_CODE_SCHEDULE_UPDATE,
                        formatLine(UPDATE_NOT_PERMITTED_ROW, titleExcerpt(schedule)));
        return false;
    }
    const bool newInterface = isNewInterface(version_);
    // The groupware then holds other than the record says: the disclosure for all users, or
    // a repeating schedule with the occurrences changed taken out of it.
    bool asWritten = kind == Constants::MODIFY_KIND_ALL || !schedule.isRepeat();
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
            asWritten = false;
        }
    }

    Outbound::OperationLogger log(usersId, updateTexts());
    HvTAPISchUserEntryRequest request;
    HvTAPISchUserEntryResponse response;
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), schedule, false, newInterface,
                                 user.getOpenPerm(), kind, day);
    };
    if (callReported(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        return true;
    }
    asWritten = deleteWrittenDates(user, schedule, true) && asWritten;
    refreshTimes(log, user, schedule);
    cacheWritten(schedule, asWritten);
    return false;
}

bool HvTAPIClient::knowOpenPerm(HvTUser& user) {
    if (!user.getOpenPerm().empty()) {
        return true;
    }
    const auto read = openPermsRead_.find(groupwareUserKey(user));
    if (read != openPermsRead_.end()) {
        user.setOpenPerm(read->second);
    } else {
        try {
            getGeneralSettings(user);
        } catch (const HvTAPIException&) {
            return false;
        }
        // A login inside the read may have made the user's groupware id known.
        const std::string key = groupwareUserKey(user);
        if (!key.empty()) {
            openPermsRead_[key] = user.getOpenPerm();
        }
    }
    return !user.getOpenPerm().empty();
}

bool HvTAPIClient::deleteWrittenDates(HvTUser& user, HvTSchUser& schedule, bool update) {
    const int32_t usersId = user.getSyncUsersId();
    if (schedule.deleteDates.empty()) {
        return true;
    }
    // Deleting a date of a schedule that does not repeat would delete the schedule whole.
    if (!schedule.isRepeat()) {
        Logger::warn(
            formatLine(NOT_REPEATING_DELETE_DATES, usersId,
                       Logger::shorten(boost::algorithm::join(schedule.deleteDates, ","))));
        return false;
    }
    bool allDeleted = true;
    for (const std::string& day : schedule.deleteDates) {
        if (update && schedule.serverDeleteDates.count(day) != 0) {
            continue;
        }
        if (!detail::isDateText(day)) {
            Logger::warn(formatLine(BAD_DELETE_DATE, usersId, Logger::shorten(day)));
            allDeleted = false;
            continue;
        }
        if (update) {
            Logger::debug(formatLine(PART_DELETE, usersId, day));
        }
        const Removal removal = removeSchedule(user, schedule, Constants::MODIFY_KIND_THIS, day);
        if (removal == Removal::FAILED) {
            Logger::warn(formatLine(PART_DELETE_FAILED, usersId, day));
        }
        allDeleted = allDeleted && removal == Removal::DELETED;
    }
    return allDeleted;
}

void HvTAPIClient::cacheWritten(const HvTSchUser& schedule, bool asWritten) {
    if (asWritten) {
        scheduleCache_[schedule.getId()] = schedule;
    } else {
        scheduleCache_.erase(schedule.getId());
    }
}

void HvTAPIClient::refreshTimes(Outbound::OperationLogger& log, HvTUser& user,
                                HvTSchUser& schedule) {
    // The write itself has succeeded: a failure here must not report it as failed, or the
    // caller would enter the schedule again.
    try {
        getScheduleCreTimeAndUpdTime(user, schedule);
    } catch (const Poco::Exception& e) {
        log.libraryFailure(e, Outbound::LOG_ONLY);
    }
}

}  // namespace Qmsy::API
