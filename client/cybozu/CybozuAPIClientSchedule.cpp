// The schedule reads and writes, and what they keep in the client's cache.
#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/CybozuAPILogger.h"
#include "client/cybozu/api/CybozuAPIScheduleDeleteRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleDeleteResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleEntryRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleEntryResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleInfoRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleInfoResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleLeaveRequest.h"
#include "client/cybozu/api/CybozuAPIScheduleLeaveResponse.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "net/LogLine.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::CybozuSchedule;
using Qmsy::Entity::CybozuSchedules;
using Qmsy::Entity::HvTUser;

using Outbound::LOG_ONLY;
using Outbound::OperationTexts;

// Reads.
const std::string SCHEDULES_FROM_CACHE = toMs932("個人スケジュール情報取得が成功(キャッシュ)");
// PERIOD_TRACE takes the start and end text; IDS_TRACE takes one id or a comma-joined list.
const std::string PERIOD_TRACE = toMs932("=> %s → %s");
const char* const IDS_TRACE = "=> %s";

// Writes: the warnings of a write outside the synchronisation period.
const std::string ADD_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール登録です");
// updateSchedule and deleteSchedule choose between the whole and the part warning by
// wholeEvent(kind). Adds and leaves each have only one warning.
const std::string UPDATE_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール更新です");
const std::string PART_UPDATE_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール一部更新です");
const std::string DELETE_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール削除です");
const std::string PART_DELETE_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール一部削除です");
const std::string LEAVE_OUT_OF_PERIOD = toMs932("同期範囲外のスケジュール削除(離脱)です");

// Shared by all three reads, and built once, on first use.
const OperationTexts& readTexts() {
    static const OperationTexts TEXTS =
        Outbound::operationTexts("▼個人スケジュール情報取得開始", "▲個人スケジュール情報取得終了",
                                 "個人スケジュール情報取得");
    return TEXTS;
}

// An event the server never confirmed: its id (quoted) is empty (also when it has none) or
// that of an event never stored. An add or change read back so, an update of such an event.
const char* const ANSWERED_WITHOUT_ID =
    "Cybozu Office answered \"ok\" with an event without an id (%s): taken as not written";
const char* const UPDATE_WITHOUT_ID = "the event has no id Cybozu Office gave (%s): not sent";

// The fault with which the Cybozu stand-in answers a request about an event it does not hold,
// taken for Cybozu Office's; any other fault is a failure.
const char* const UNKNOWN_EVENT_FAULT_CODE = "20003";
// A whole removal, or a leave, sent a second time that finds the event gone (its id): the first
// sending, whose answer was lost, removed it, or took out its last member.
const char* const REMOVED_BEFORE =
    "USERSID[%d] Cybozu Office does not know the event %s when the removal is sent a second "
    "time: the first sending removed it";
const char* const LEFT_BEFORE =
    "USERSID[%d] Cybozu Office does not know the event %s when the leave is sent a second "
    "time: the first sending took the user out, and the event went with its last member";

// Only MODIFY_KIND_ALL counts as the whole event; any other kind is a part.
bool wholeEvent(const std::string& kind) {
    return kind == HvTAPIConstants::MODIFY_KIND_ALL;
}

// Both an empty id and NEW_EVENT_ID count as unconfirmed.
bool isConfirmedId(const std::string& id) {
    return !id.empty() && id != CybozuSchedule::NEW_EVENT_ID;
}

// The event's id as the failure lines show it.
std::string quotedId(const CybozuSchedule& schedule) {
    // Shortened and quoted, so an empty id shows as "".
    return "\"" + Logger::shorten(schedule.getId()) + "\"";
}

// A write outside the synchronisation period: the warning, and nothing sent.
bool skipOutOfPeriod(const CybozuAPILogger& logger, const std::string& warning) {
    // Returns true, so the caller sees a skipped write as a success even though nothing was sent.
    Logger::warn(logger.prefix() + warning);
    return true;
}

}  // namespace

// Appends to `schedules` without clearing it, and caches each event it reads. On failure, neither
// `schedules` nor the cache changes.
bool CybozuAPIClient::getSchedules(CybozuSchedules& schedules, const HvTUser& user,
                                   const iCal::CICalendarDateTime& start,
                                   const iCal::CICalendarDateTime& end) {
    CybozuAPILogger logger(user, readTexts());
    Logger::trace(logger.prefix() + formatLine(PERIOD_TRACE, start.toText(), end.toText()));
    CybozuAPIScheduleInfoRequest request(user, start, end);
    CybozuAPIScheduleInfoResponse response;
    if (!callReported(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    for (const auto& schedule : response.getSchedules()) {
        schedules.add(schedule);
        cacheSchedule(schedule);
    }
    return true;
}

bool CybozuAPIClient::getSchedule(std::shared_ptr<CybozuSchedule>& schedule, const HvTUser& user,
                                  const std::string& eventId) {
    CybozuAPILogger logger(user, readTexts());
    Logger::trace(logger.prefix() + formatLine(IDS_TRACE, eventId));
    // A cached event answers without any request. When the read fails, `schedule` still holds the
    // empty result of this lookup.
    schedule = getCachedSchedule(eventId);
    if (schedule) {
        logger.success(SCHEDULES_FROM_CACHE);
        return true;
    }
    CybozuAPIScheduleInfoRequest request(user, eventId);
    CybozuAPIScheduleInfoResponse response(true);
    if (!callReported(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    schedule = response.getSchedules().front();
    cacheSchedule(schedule);
    return true;
}

bool CybozuAPIClient::getSchedulesById(CybozuSchedules& schedules, const HvTUser& user,
                                       const std::set<std::string>& eventIds) {
    CybozuAPILogger logger(user, readTexts());
    // Built only for the trace line. Example: {"1", "2"} gives "1,2".
    std::string ids;
    for (const std::string& id : eventIds) {
        ids += (ids.empty() ? "" : ",") + id;
    }
    Logger::trace(logger.prefix() + formatLine(IDS_TRACE, ids));

    // Example: for {1, 2, 3} with 1 cached and 2 removed, 1 is added from the cache, 2 is dropped,
    // and only 3 is requested.
    std::set<std::string> missing;
    for (const std::string& id : eventIds) {
        if (const auto cached = getCachedSchedule(id)) {
            schedules.add(cached);
        } else if (!isRemovedSchedule(id)) {
            missing.insert(id);
        }
    }
    // When every id is cached or removed, no request is sent, and the read is logged as a cache
    // success.
    if (missing.empty()) {
        logger.success(SCHEDULES_FROM_CACHE);
        return true;
    }
    CybozuAPIScheduleInfoRequest request(user, missing);
    CybozuAPIScheduleInfoResponse response;
    if (!callReported(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    for (const auto& schedule : response.getSchedules()) {
        schedules.add(schedule);
        cacheSchedule(schedule);
    }
    return true;
}

bool CybozuAPIClient::addSchedule(const HvTUser& user, std::shared_ptr<CybozuSchedule>& schedule) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼スケジュール情報登録API問い合わせ開始", "▲スケジュール情報登録API問い合わせ終了",
        "スケジュール情報登録API問い合わせ");
    CybozuAPILogger logger(user, TEXTS);
    if (!isScheduleInPeriod(schedule)) {
        return skipOutOfPeriod(logger, ADD_OUT_OF_PERIOD);
    }
    // An add always sends the whole event with an empty date.
    CybozuAPIScheduleEntryRequest request(user, schedule, HvTAPIConstants::MODIFY_KIND_ALL, "");
    CybozuAPIScheduleEntryResponse response;
    // call is used instead of callReported, so the success line is written only after the reply's
    // id has been confirmed.
    if (!call(logger, request, response, WAIT, LOG_ONLY) || !readBackConfirmed(logger, response)) {
        return false;
    }
    logger.success(logger.texts().success);
    // The caller's pointer is replaced by the event as read back, which carries the server's id.
    schedule = response.getSchedule();
    cacheSchedule(schedule);
    return true;
}

// An unconfirmed id in the reply is logged as a failure (LOG_ONLY) and reported as false.
bool CybozuAPIClient::readBackConfirmed(CybozuAPILogger& logger,
                                        const CybozuAPIScheduleEntryResponse& response) {
    const CybozuSchedule& readBack = *response.getSchedule();
    if (isConfirmedId(readBack.getId())) {
        return true;
    }
    logger.failure(
        formatLine(logger.texts().failure, formatLine(ANSWERED_WITHOUT_ID, quotedId(readBack))),
        LOG_ONLY);
    return false;
}

bool CybozuAPIClient::updateSchedule(const HvTUser& user, std::shared_ptr<CybozuSchedule>& schedule,
                                     const std::string& kind, const std::string& date) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼スケジュール情報更新API問い合わせ開始", "▲スケジュール情報更新API問い合わせ終了",
        "スケジュール情報更新API問い合わせ");
    CybozuAPILogger logger(user, TEXTS);
    // The period check takes kind and date into account, while adds and leaves check only the
    // event.
    if (!isInPeriod(schedule, kind, date)) {
        return skipOutOfPeriod(logger,
                               wholeEvent(kind) ? UPDATE_OUT_OF_PERIOD : PART_UPDATE_OUT_OF_PERIOD);
    }
    // Never an addition: an event Cybozu Office did not confirm may be stored already.
    if (!isConfirmedId(schedule->getId())) {
        logger.failure(
            formatLine(TEXTS.failure, formatLine(UPDATE_WITHOUT_ID, quotedId(*schedule))),
            LOG_ONLY);
        return false;
    }
    CybozuAPIScheduleEntryRequest request(user, schedule, kind, date);
    CybozuAPIScheduleEntryResponse response;
    // A failed call leaves the cache as it was.
    if (!call(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    if (!readBackConfirmed(logger, response)) {
        // The event was changed, but not as the reply says: the next read fetches it.
        scheduleCache_.erase(schedule->getId());
        return false;
    }
    logger.success(TEXTS.success);
    schedule = response.getSchedule();
    cacheSchedule(schedule);
    // The original event is cached only under a confirmed id that differs from the new one. With
    // the same id it would overwrite the updated event just cached.
    const auto& original = response.getOriginalSchedule();
    if (original && isConfirmedId(original->getId()) && original->getId() != schedule->getId()) {
        cacheSchedule(original);
    }
    return true;
}

bool CybozuAPIClient::deleteSchedule(const HvTUser& user,
                                     const std::shared_ptr<CybozuSchedule>& schedule,
                                     const std::string& kind, const std::string& date) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼スケジュール情報削除API問い合わせ開始", "▲スケジュール情報削除API問い合わせ終了",
        "スケジュール情報削除API問い合わせ");
    CybozuAPILogger logger(user, TEXTS);
    if (!isInPeriod(schedule, kind, date)) {
        return skipOutOfPeriod(logger,
                               wholeEvent(kind) ? DELETE_OUT_OF_PERIOD : PART_DELETE_OUT_OF_PERIOD);
    }
    // On success, the cache entry is removed according to kind.
    CybozuAPIScheduleDeleteRequest request(user, schedule, kind, date);
    CybozuAPIScheduleDeleteResponse response;
    if (!callRemovalOrLeave(logger, request, response, *schedule, kind, REMOVED_BEFORE)) {
        return false;
    }
    logger.success(TEXTS.success);
    uncacheSchedule(schedule->getId(), kind);
    return true;
}

// An unknown-event fault counts as success only on a second sending of a whole removal. Example: a
// one-date removal from a repeating event, sent twice, that gets UNKNOWN_EVENT_FAULT_CODE stays a
// failure, because the first sending took out only that date.
bool CybozuAPIClient::callRemovalOrLeave(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
                                         CybozuAPIBaseResponse& response,
                                         const CybozuSchedule& schedule, const std::string& kind,
                                         const char* goneLine) {
    // What a first sending may have carried out whole: the whole event, or the only one.
    const bool whole = wholeEvent(kind) || !schedule.isRepeat();
    const Outbound::CallOutcome outcome = logger.call(
        [&] {
            // callAPI is called directly, unlike in call, so the number of sendings is available.
            const Sendings sendings = callAPI(request, response, WAIT);
            const bool doneBefore = whole && sendings == Sendings::TWICE &&
                                    response.getFaultCode() == UNKNOWN_EVENT_FAULT_CODE;
            if (doneBefore) {
                Logger::warn(
                    formatLine(goneLine, request.getUser().getSyncUsersId(), quotedId(schedule)));
            }
            // Success means either a STATUS_OK reply or the earlier removal just detected. The
            // reply's message is passed on either way.
            return Outbound::ReplyStatus{
                response.getStatus() == HvTAPIConstants::STATUS_OK || doneBefore,
                response.getMessage()};
        },
        LOG_ONLY);
    return outcome == Outbound::CallOutcome::SUCCEEDED;
}

bool CybozuAPIClient::leaveSchedule(const HvTUser& user,
                                    const std::shared_ptr<CybozuSchedule>& schedule,
                                    const std::string& kind, const std::string& date) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼スケジュール情報削除(離脱)API問い合わせ開始",
        "▲スケジュール情報削除(離脱)API問い合わせ終了", "スケジュール情報削除(離脱)API問い合わせ");
    CybozuAPILogger logger(user, TEXTS);
    // Only the event's own period is checked; kind and date play no part in this test.
    if (!isScheduleInPeriod(schedule)) {
        return skipOutOfPeriod(logger, LEAVE_OUT_OF_PERIOD);
    }
    CybozuAPIScheduleLeaveRequest request(user, schedule, kind, date);
    CybozuAPIScheduleLeaveResponse response;
    if (!callRemovalOrLeave(logger, request, response, *schedule, kind, LEFT_BEFORE)) {
        return false;
    }
    logger.success(TEXTS.success);
    // On success, the event is taken out of the cache according to kind, as for a deletion.
    uncacheSchedule(schedule->getId(), kind);
    return true;
}

}  // namespace Qmsy::API
