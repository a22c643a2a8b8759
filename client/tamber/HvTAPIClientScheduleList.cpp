// The client's schedule listings: a period cut into views, one list request, a user's
// schedules of a period in full or as the list shows them, and schedules by id with their
// deletion dates.
#include <algorithm>
#include <optional>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIException.h"
#include "client/tamber/api/HvTAPISchedulesInfoResponse.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "client/tamber/detail/RepeatDates.h"
#include "net/LogLine.h"
#include "net/OperationLogger.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using iCal::CICalendarDateTime;
using Outbound::formatLine;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTUser;

// Lengths in days of the two longer views; toDateProcList uses the longest view first.
constexpr int32_t TWO_WEEKS = 14;
constexpr int32_t ONE_WEEK = 7;

// The period cut into views: start and end (both with the two ends' texts).
const std::string SPLIT_START = toMs932("▼スケジュール取得期間を date と proc に変換開始 (%s-%s)");
const std::string SPLIT_END = toMs932("▲スケジュール取得期間を date と proc に変換完了 (%s-%s)");

// One list request, each line of its frame ending in the mode's label.
Outbound::OperationTexts listTexts(const std::string& label) {
    // Not cached itself, so each call builds new texts. getSchedules keeps its two variants, plain
    // and deletion dates, in function statics.
    return detail::groupwareTexts("▼個人スケジュール情報取得API問い合わせ開始",
                                  "▲個人スケジュール情報取得API問い合わせ終了",
                                  "個人スケジュール情報取得API問い合わせ", Outbound::Elapsed::NONE,
                                  Outbound::ExceptionText::DISPLAY_TEXT, label);
}
const char* const LIST_API_FAILED = "HvTAPIClient::getSchedules failed";

// A user's schedules of a period: the frame (its start with the user id and the period), the
// span listed for deletion dates; the same for the dump; a failed step (class label).
const Outbound::OperationTexts& personalTexts() {
    // The start line carries placeholders that detail::startingWith fills per call with the user
    // id and the two period ends.
    static const Outbound::OperationTexts TEXTS = detail::groupwareFrame(
        "▼個人スケジュール情報取得開始（ユーザID=%s, 期間 %s - %s）",
        "▲個人スケジュール情報取得終了", Outbound::Elapsed::WHOLE_MILLISECONDS);
    return TEXTS;
}
const std::string DELETE_DATES_SPAN = toMs932("USERSID[%d] スケジュールの除外日取得の期間:%s-%s");
const Outbound::OperationTexts& dumpTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareFrame(
        "▼個人スケジュール情報取得開始（ダンプ出力用）（ユーザID=%s, 期間 %s - %s）",
        "▲個人スケジュール情報取得終了（ダンプ出力用）", Outbound::Elapsed::WHOLE_MILLISECONDS);
    return TEXTS;
}

// Records by id: the frame (its start with the ids), an id not returned, the span listed for
// deletion dates, a failed step (class label, message); the one-id read's failure.
const Outbound::OperationTexts& byIdTexts() {
    static const Outbound::OperationTexts TEXTS =
        detail::groupwareFrame("▼スケジュール情報取得開始（ID=%s）", "▲スケジュール情報取得終了",
                               Outbound::Elapsed::WHOLE_MILLISECONDS);
    return TEXTS;
}
const char* const BY_ID_NOT_FOUND = "USERSID[%d] Schedule is not found (ID=%s)";
const std::string BY_ID_DELETE_DATES_SPAN =
    toMs932("USERSID[%d] スケジュール(詳細情報取得)の除外日取得の期間:%s-%s");
const char* const BY_ID_FAILED = "ERROR[%s: %s]";
const std::string GET_SCHEDULE_FAILED =
    toMs932("ERROR[スケジュール情報の取得に失敗しました。] SID[%s]");

// The calendar day of `value`, date only.
CICalendarDateTime dayOf(const CICalendarDateTime& value) {
    // Drops the time of day and marks the value date only; normalize keeps the fields consistent
    // before the value is compared or printed.
    CICalendarDateTime day(value.year, value.month, value.day, 0, 0, 0);
    day.dateOnly = true;
    day.normalize();
    return day;
}

// dateOnly is set before parsing, so the text is read as a plain day.
CICalendarDateTime parseDay(const std::string& text) {
    CICalendarDateTime day;
    day.dateOnly = true;
    day.parse(text);
    return day;
}

// Settings count as known only when both values are non-empty. Until then, list batches ask for
// the settings too.
bool settingsKnown(const HvTUser& user) {
    return !user.getUnit().empty() && !user.getOpenPerm().empty();
}

// Notes the periodically repeating records of `schedules` and the span of the records'
// dates (records without a date play no part in it).
void noteRepeatsAndSpan(HvTSchedules& schedules) {
    // Dates are compared as strings, so the minimum and maximum follow the ordering of the date
    // texts. An empty current bound is always replaced by the first non-empty date.
    for (const auto& [id, record] : schedules.schedules) {
        if (record.isPeriodicRepeat()) {
            schedules.repeatedScheduleIds.insert(id);
        }
        const std::string& start = record.getStartDate();
        if (!start.empty() &&
            (schedules.getStartDateMin().empty() || schedules.getStartDateMin() > start)) {
            schedules.setStartDateMin(start);
        }
        const std::string& finish = record.getEndDate();
        if (!finish.empty() &&
            (schedules.getEndDateMax().empty() || schedules.getEndDateMax() < finish)) {
            schedules.setEndDateMax(finish);
        }
    }
}

// `views` in batches of at most `size`, in order.
std::vector<DateProcList> batchesOf(const DateProcList& views, size_t size) {
    // A new batch starts whenever the last one is full. For example, five views with size 2 give
    // batches of 2, 2 and 1. With size 0 every view gets a batch of its own, and no views gives no
    // batches.
    std::vector<DateProcList> batches;
    for (const auto& view : views) {
        if (batches.empty() || batches.back().size() >= size) {
            batches.emplace_back();
        }
        batches.back().insert(view);
    }
    return batches;
}

}  // namespace

// Covers every day from the day of begin to the day of end, both included, greedily: two-week
// views first, then week views, then single days. Each entry is keyed by the start day's text. For
// example, 24 days give one two-week view, one week view and three day views (14 + 7 + 3). If
// begin's day is after end's day, the list is empty.
DateProcList HvTAPIClient::toDateProcList(const CICalendarDateTime& begin,
                                          const CICalendarDateTime& end) {
    Logger::trace(formatLine(SPLIT_START, begin.toText(), end.toText()));
    DateProcList views;
    CICalendarDateTime cursor = dayOf(begin);
    const CICalendarDateTime last = dayOf(end);
    if (cursor.compare(last) <= 0) {
        // The count is taken in 64 bits from the two day numbers, plus one because both end days
        // are included.
        int64_t days =
            static_cast<int64_t>(last.getDaysSinceEpoch()) - cursor.getDaysSinceEpoch() + 1;
        const auto add = [&views, &cursor, &days](int32_t length, const std::string& proc) {
            views.emplace(cursor.toText(), proc);
            // Adding to the day field and then normalizing rolls the cursor over month and year
            // ends.
            cursor.day += length;
            cursor.normalize();
            days -= length;
        };
        while (days >= TWO_WEEKS) {
            add(TWO_WEEKS, HvTAPIConstants::PROC_TWO_WEEKS);
        }
        while (days >= ONE_WEEK) {
            add(ONE_WEEK, HvTAPIConstants::PROC_WEEK);
        }
        while (days > 0) {
            add(1, HvTAPIConstants::PROC_DAY);
        }
    }
    Logger::trace(formatLine(SPLIT_END, begin.toText(), end.toText()));
    return views;
}

HvTSchedules HvTAPIClient::getSchedules(const HvTSchedules& base, HvTUser& user,
                                        const DateProcList& views, bool withSettings,
                                        bool deleteDatesMode, bool readDetails) {
    // Static, so each variant's texts are built only once across all calls.
    static const Outbound::OperationTexts LIST = listTexts("");
    static const Outbound::OperationTexts DELETE_DATES = listTexts("(削除日の算出)");
    Outbound::OperationLogger log(user.getSyncUsersId(), deleteDatesMode ? DELETE_DATES : LIST);
    // The plain form names the user, whose groupware id a login sets; without it the
    // groupware would list nobody's schedules and answer "ok", so it is never sent so.
    const bool plain = views.size() == 1 && !withSettings;
    HvTAPISchedulesInfoRequest request;
    HvTAPISchedulesInfoResponse response;
    response.setSchedules(base);
    response.setMulticmd(!plain);
    response.setWithSettings(withSettings);
    response.setDeleteDatesMode(deleteDatesMode);
    response.setReadDetails(readDetails);
    // One command per view, plus one when the settings are requested with them.
    response.setCommandCount(views.size() + (withSettings ? 1 : 0));
    const auto buildBody = [&request, &user, &views, withSettings,
                            plain]() -> std::optional<std::string> {
        if (plain && user.getId().empty()) {
            return std::nullopt;
        }
        return request.buildBody(user.getRssId(), user.getSToken(), user.getId(), views,
                                 withSettings);
    };
    // Any outcome other than SUCCEEDED, including a body the lambda declined to build, becomes an
    // HvTAPIException with code 0.
    if (callReported(log, user, request, response, buildBody, apiWait_, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        throw HvTAPIException(LIST_API_FAILED, 0);
    }
    // The user's settings change only when this request asked for them.
    if (withSettings) {
        user.setUnit(response.getUnit());
        user.setOpenPerm(response.getOpenPerm());
    }
    // The result starts from base, so callers write it back (schedules = getSchedules(schedules,
    // ...)) to gather the results across batches.
    return response.getSchedules();
}

// Returns true when a step threw HvTAPIException, which is logged. schedules may then hold only
// what the earlier steps put in. Exceptions of other types are not caught here.
bool HvTAPIClient::getPersonalSchedules(HvTSchedules& schedules, HvTUser& user,
                                        const CICalendarDateTime& begin,
                                        const CICalendarDateTime& end) {
    Outbound::OperationLogger log(
        user.getSyncUsersId(),
        detail::startingWith(personalTexts(), user.getId(), begin.toText(), end.toText()));
    // Occurrence dates, and so the deletion dates, are kept to the period asked about.
    const std::string first = dayOf(begin).toText();
    const std::string last = dayOf(end).toText();
    // multicmdBatchSize_ limits the commands per request, in both the list pass and the read pass.
    const auto batchSize = static_cast<size_t>(multicmdBatchSize_);
    bool failed = false;
    try {
        // List pass: the settings ride along with a batch until the user has them.
        DateProcList batch;
        const auto send = [&](bool withSettings) {
            schedules = getSchedules(schedules, user, batch, withSettings, false, false);
            batch.clear();
        };
        for (const auto& view : toDateProcList(begin, end)) {
            const bool known = settingsKnown(user);
            // While settings are unknown, a batch is sent one view early to leave room for the
            // settings command. For example, with size 5 the first request carries 4 views plus
            // settings. Once that reply fills the unit and open permission, later batches carry 5
            // views.
            if (batch.size() >= (known ? batchSize : batchSize - 1)) {
                send(!known);
            }
            batch.insert(view);
        }
        if (!batch.empty()) {
            send(!settingsKnown(user));
        }
        // The access flag is taken from the list results before the read pass replaces the
        // records.
        user.setAccessAdd(schedules.getAccessAdd());

        // Read pass: the full records.
        std::set<std::string> ids;
        for (const auto& entry : schedules.schedules) {
            ids.insert(entry.first);
        }
        schedules.schedules = readSchUsersInBatches(user, ids, first, last);
        noteRepeatsAndSpan(schedules);
        // The deletion dates are listed only after noteRepeatsAndSpan, because listDeleteDates
        // relies on the repeat ids and the span it sets.
        listDeleteDates(schedules, user, first, last, DELETE_DATES_SPAN);
        // Caching the full records lets getSchedulesById answer these ids later without a request.
        for (const auto& [id, record] : schedules.schedules) {
            scheduleCache_[id] = record;
        }
    } catch (const HvTAPIException& e) {
        Logger::error(formatLine(detail::STEP_FAILED, e.what()));
        failed = true;
    }
    return failed;
}

// Reads the ids in groups of multicmdBatchSize_, in set order, and merges the results into one
// map. An HvTAPIException from any group ends the read and propagates.
std::map<std::string, HvTSchUser> HvTAPIClient::readSchUsersInBatches(
    HvTUser& user, const std::set<std::string>& ids, const std::string& first,
    const std::string& last) {
    std::map<std::string, HvTSchUser> records;
    std::set<std::string> batch;
    const auto read = [&]() {
        for (auto& [id, record] : readSchUsers(user, batch, first, last)) {
            records.emplace(id, std::move(record));
        }
        batch.clear();
    };
    for (const std::string& id : ids) {
        batch.insert(id);
        if (batch.size() >= static_cast<size_t>(multicmdBatchSize_)) {
            read();
        }
    }
    if (!batch.empty()) {
        read();
    }
    return records;
}

void HvTAPIClient::listDeleteDates(HvTSchedules& schedules, HvTUser& user, const std::string& first,
                                   const std::string& last, const std::string& spanLine) {
    // With no periodically repeating records there are no deletion dates to list, so no request is
    // made.
    if (schedules.repeatedScheduleIds.empty()) {
        return;
    }
    // The records' span, kept within the window of the occurrence dates it strikes out.
    std::string low = first;
    if (detail::isDateText(schedules.getStartDateMin())) {
        low = std::max(low, schedules.getStartDateMin());
    }
    std::string high = last;
    if (detail::isDateText(schedules.getEndDateMax())) {
        high = std::min(high, schedules.getEndDateMax());
    }
    Logger::debug(formatLine(spanLine, user.getSyncUsersId(), low, high));
    // The clamped span is cut into views and sent in batches, each in deletion-dates mode, with
    // the results gathered back into schedules.
    for (const DateProcList& views : batchesOf(toDateProcList(parseDay(low), parseDay(high)),
                                               static_cast<size_t>(multicmdBatchSize_))) {
        schedules = getSchedules(schedules, user, views, false, true, false);
    }
}

// Serves cached ids from scheduleCache_, skips ids already found missing, and reads only the rest.
// Returns true when the read failed with HvTAPIException, and false otherwise, including when
// nothing needed reading.
bool HvTAPIClient::getSchedulesById(std::map<std::string, HvTSchUser>& schedules, HvTUser& user,
                                    const std::set<std::string>& ids) {
    std::set<std::string> missing;
    for (const std::string& id : ids) {
        const auto cached = scheduleCache_.find(id);
        if (cached != scheduleCache_.end()) {
            schedules[id] = cached->second;
        } else if (deletedScheduleIds_.count(id) == 0) {
            missing.insert(id);
        }
    }
    // Every id was cached or known deleted, so no request is sent and nothing is logged.
    if (missing.empty()) {
        return false;
    }

    const int32_t usersId = user.getSyncUsersId();
    std::string listed;
    for (const std::string& id : missing) {
        // The missing ids, comma-joined, fill the frame's start line.
        listed += (listed.empty() ? "" : ",") + id;
    }
    Outbound::OperationLogger log(usersId, detail::startingWith(byIdTexts(), listed));
    bool failed = false;
    try {
        // Repeat dates, and so the deletion dates, are kept to the synchronisation period.
        const std::string first = periodBegin_.toText();
        const std::string last = periodEnd_.toText();
        HvTSchedules working;
        working.schedules = readSchUsersInBatches(user, missing, first, last);
        for (const std::string& id : missing) {
            // An id the read did not return is recorded in deletedScheduleIds_, so later calls
            // skip it without asking again.
            if (working.schedules.count(id) == 0) {
                Logger::warn(formatLine(BY_ID_NOT_FOUND, usersId, id));
                deletedScheduleIds_.insert(id);
            }
        }
        noteRepeatsAndSpan(working);
        listDeleteDates(working, user, first, last, BY_ID_DELETE_DATES_SPAN);
        for (const auto& [id, record] : working.schedules) {
            schedules[id] = record;
        }
    } catch (const HvTAPIException& e) {
        Logger::error(formatLine(BY_ID_FAILED, e.what(), e.message()));
        failed = true;
    }
    // This runs after a failure too. Everything now in the caller's map, including entries it held
    // before the call, goes into the cache.
    for (const auto& [id, record] : schedules) {
        scheduleCache_[id] = record;
    }
    return failed;
}

// Throws Qmsy::Exception only when the by-id read failed. An id that is not found, or is known
// deleted, leaves schedule unchanged without an error.
void HvTAPIClient::getSchedule(HvTSchUser& schedule, HvTUser& user, const std::string& id) {
    std::map<std::string, HvTSchUser> records;
    if (getSchedulesById(records, user, {id})) {
        throw Qmsy::Exception(formatLine(GET_SCHEDULE_FAILED, id), 0);
    }
    const auto found = records.find(id);
    if (found != records.end()) {
        schedule = found->second;
    }
}

// Returns 0 on success and 1 after a caught HvTAPIException. Each batch asks for details
// (readDetails) without settings, and the results accumulate, so a failure keeps those of the
// earlier batches.
int32_t HvTAPIClient::getSchedulesForDump(HvTSchedules& schedules, HvTUser& user,
                                          const CICalendarDateTime& begin,
                                          const CICalendarDateTime& end) {
    Outbound::OperationLogger log(
        user.getSyncUsersId(),
        detail::startingWith(dumpTexts(), user.getId(), begin.toText(), end.toText()));
    int32_t result = 0;
    try {
        for (const DateProcList& views :
             batchesOf(toDateProcList(begin, end), static_cast<size_t>(multicmdBatchSize_))) {
            schedules = getSchedules(schedules, user, views, false, false, true);
        }
    } catch (const HvTAPIException& e) {
        Logger::error(formatLine(detail::STEP_FAILED, e.what()));
        result = 1;
    }
    return result;
}

}  // namespace Qmsy::API
