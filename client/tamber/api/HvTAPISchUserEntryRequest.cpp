/*
 * Builds the form body that registers a new schedule, or changes one, from a schedule record. Two
 * local helpers append a field only when it holds text, or once per element of a set. Flags are
 * translated to the form's values. The disclosure fields depend on the interface version and on
 * the user's permission to restrict.
 */
#include "client/tamber/api/HvTAPISchUserEntryRequest.h"

#include <set>

#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

namespace {

namespace Constants = HvTAPIConstants;

// A flag as the form takes it: "2" when the record's flag is on ("1"), otherwise "1".
std::string formFlag(const std::string& flag, const std::string& on) {
    // With the on value "1", a record flag "1" gives "2", and any other flag gives "1".
    return flag == on ? "2" : "1";
}

}  // namespace

HvTAPISchUserEntryRequest::HvTAPISchUserEntryRequest()
    : HvTAPIBaseRequest(HvTAPIConstants::CGI_API, Kind::ENTRY) {}

HvTAPISchUserEntryRequest::~HvTAPISchUserEntryRequest() = default;

std::string HvTAPISchUserEntryRequest::buildBody(
    const std::string& rssId, const std::string& sToken, const Qmsy::Entity::HvTSchUser& schedule,
    bool isNew, bool newInterface, const std::string& openPerm, const std::string& modifyKind,
    const std::string& day) {
    setSessionCookie(rssId);
    std::string body = "cmd=schcmdentry" + sessionSuffix(rssId, sToken);
    const auto optional = [&body](const char* name, const std::string& value) {
        if (!value.empty()) {
            appendParam(body, name, value);
        }
    };
    // Sends one parameter per element of a set, in ascending order; an empty set sends nothing.
    const auto each = [&body](const char* name, const std::set<std::string>& values) {
        for (const std::string& value : values) {
            appendParam(body, name, value);
        }
    };
    const std::string& repeat = schedule.getRepeat();
    const bool periodic = schedule.isPeriodicRepeat();
    // Decides below whether a restricted disclosure may be sent.
    const bool permitted = openPerm == Constants::OPEN_PERM_ON;

    // Only a change names the schedule and, for a repeating one, which occurrences it changes.
    if (!isNew) {
        appendParam(body, "sid", schedule.getId());
        if (schedule.isRepeat()) {
            appendParam(body, "modkind", modifyKind);
            if (modifyKind == Constants::MODIFY_KIND_THIS ||
                modifyKind == Constants::MODIFY_KIND_AFTER) {
                appendParam(body, "seldate", day);
            }
        }
    }
    appendParam(body, "startdate", schedule.getStartDate());
    // A periodic repeat with a count ends after that many occurrences. For example, count 5 sends
    // rependtimes "5" and no enddate; otherwise the end date is sent.
    if (periodic && schedule.getFreqCount() > 0) {
        appendParam(body, "rependtimes", std::to_string(schedule.getFreqCount()));
    } else {
        appendParam(body, "enddate", schedule.getEndDate());
    }
    appendParam(body, "starttime", schedule.getStartTime());
    appendParam(body, "endtime", schedule.getEndTime());
    // An empty event or place is sent as the NO_VALUE constant rather than as an empty value.
    appendParam(body, "event",
                schedule.getEvent().empty() ? Constants::NO_VALUE : schedule.getEvent());
    appendParam(body, "Detail", schedule.getDetail());
    appendParam(body, "place",
                schedule.getPlace().empty() ? Constants::NO_VALUE : schedule.getPlace());
    appendParam(body, "Other", schedule.getOther());
    appendParam(body, "Memo", schedule.getMemo());
    // The three flags are left out when empty and otherwise translated by formFlag.
    if (!schedule.getOutFlg().empty()) {
        appendParam(body, "outflg", formFlag(schedule.getOutFlg(), Constants::OUTFLG_ON));
    }
    if (!schedule.getReserve().empty()) {
        appendParam(body, "reserve", formFlag(schedule.getReserve(), Constants::RESERVE_ON));
    }
    if (!schedule.getRankFlg().empty()) {
        appendParam(body, "rankflg", formFlag(schedule.getRankFlg(), Constants::RANKFLG_ON));
    }
    optional("flag", schedule.getFlag());
    optional("o365_teams_flg", schedule.getO365TeamsFlg());
    const std::string& publicLevel = schedule.getPublicLevel();
    if (newInterface) {
        if (!publicLevel.empty()) {
            // An open level, or any level without the permission, is sent as an empty public
            // level. For example, a restricted level with openPerm "0" becomes empty.
            const bool restricted = publicLevel != Constants::PUBLIC_LEVEL_OPEN && permitted;
            appendParam(body, "public_level", restricted ? publicLevel : std::string());
        }
        // Permitted users are sent only for the permission level, and only when restriction is
        // allowed.
        if (publicLevel == Constants::PUBLIC_LEVEL_PERMISSION && permitted) {
            each("permit_user", schedule.permitUser);
        }
    } else if (!schedule.getLevel().empty()) {
        // A secret level without the permission is lowered to the normal level; other levels pass
        // as they are.
        const bool dropped = schedule.getLevel() == Constants::LEVEL_SECRET && !permitted;
        appendParam(body, "level", dropped ? Constants::LEVEL_NORMAL : schedule.getLevel());
    }
    optional("iconno", schedule.getIconNo());
    each("pids", schedule.pids);
    optional("approvereq", schedule.getApprovReq());
    optional("aprvmailnotice", schedule.getAprvMailNotice());
    each("otherto", schedule.otherTo);
    // Explicit dates belong only to a random repeat.
    if (schedule.isRandomRepeat()) {
        each("dates", schedule.dates);
    }
    if (periodic) {
        appendParam(body, "interval", schedule.getInterval());
    }
    // Weekly and monthly repeats name the weekday; only monthly also names the week.
    if (repeat == Constants::REPEAT_WEEKLY || repeat == Constants::REPEAT_MONTHLY) {
        appendParam(body, "everyweekday", schedule.getEveryWeekDay());
    }
    if (repeat == Constants::REPEAT_MONTHLY) {
        appendParam(body, "everyweek", schedule.getEveryWeek());
    }
    // The repeat kind is sent in every case, even when it is empty.
    appendParam(body, "repeat", repeat);
    optional("tagcolor", schedule.getTagColor());
    optional("alarm", schedule.getAlarm());
    optional("alarmtime", schedule.getAlarmTime());
    optional("schcolor", schedule.getSchColor());
    optional("visit_contact", schedule.getVisitContact());
    optional("visit_location", schedule.getVisitLocation());
    optional("visit_locationdtl", schedule.getVisitLocationDtl());
    optional("visit_note", schedule.getVisitNote());
    // The encoded visitor key becomes the suffix of its three fields: key "1" gives
    // visit_officename1, visit_members1 and visit_Name1.
    for (const auto& [key, visitor] : schedule.visit) {
        const std::string suffix = encodeParam(key);
        appendParam(body, "visit_officename" + suffix, visitor.getOfficeName());
        appendParam(body, "visit_members" + suffix, visitor.getMembers());
        appendParam(body, "visit_Name" + suffix, visitor.getName());
    }
    return finishBody(body);
}

}  // namespace Qmsy::API
