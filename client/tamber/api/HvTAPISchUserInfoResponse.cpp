/*
 * Turns a schref reply into full schedule records keyed by id. setRequestedIds must be called
 * before parse: readReply uses its count to pick the plain or multicmd form, and its ascending
 * order to number the multicmd answers. readSchedule handles each schedule object: it folds the
 * schedule's status into the reply's, copies present members through the setter tables, reads the
 * nested item sets and visitors, and expands the repeat dates within the window from
 * setRepeatWindow. parse never clears schedules_, so records from an earlier parse stay.
 */
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"

#include <vector>

#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/detail/RepeatDates.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

namespace Constants = HvTAPIConstants;
using Qmsy::Entity::HvTSchUser;
using Qmsy::Entity::HvTVisitItem;

// Plain text members of a schedule reply, in reading order.
struct TextMember {
    const char* name;
    // Pointer to the HvTSchUser setter that receives the member's text form.
    void (HvTSchUser::*set)(const std::string&);
};

// Every member is read only when present; the fields are independent of each other.
const TextMember TEXT_MEMBERS[] = {
    {"startdate", &HvTSchUser::setStartDate},
    {"enddate", &HvTSchUser::setEndDate},
    {"starttime", &HvTSchUser::setStartTime},
    {"endtime", &HvTSchUser::setEndTime},
    {"detail", &HvTSchUser::setDetail},
    {"other", &HvTSchUser::setOther},
    {"memo", &HvTSchUser::setMemo},
    {"outflg", &HvTSchUser::setOutFlg},
    {"reserve", &HvTSchUser::setReserve},
    {"rankflg", &HvTSchUser::setRankFlg},
    {"flag", &HvTSchUser::setFlag},
    {"o365_teams_flg", &HvTSchUser::setO365TeamsFlg},
    {"level", &HvTSchUser::setLevel},
    {"public_level", &HvTSchUser::setPublicLevel},
    {"approvreq", &HvTSchUser::setApprovReq},
    {"aprvmailnotice", &HvTSchUser::setAprvMailNotice},
    {"interval", &HvTSchUser::setInterval},
    {"tagcolor", &HvTSchUser::setTagColor},
    {"alarm", &HvTSchUser::setAlarm},
    {"alarmtime", &HvTSchUser::setAlarmTime},
    {"accessmod", &HvTSchUser::setAccessMod},
    {"accessdel", &HvTSchUser::setAccessDel},
    {"repeat", &HvTSchUser::setRepeat},
    {"everyweekday", &HvTSchUser::setEveryWeekDay},
    {"everyweek", &HvTSchUser::setEveryWeek},
    {"schcolor", &HvTSchUser::setSchColor},
    {"locationdtl", &HvTSchUser::setVisitLocationDtl},
    {"cretime", &HvTSchUser::setCreTime},
    {"updtime", &HvTSchUser::setUpdTime},
};

// Members the groupware writes "--" when they are empty.
const TextMember NO_VALUE_MEMBERS[] = {
    {"event", &HvTSchUser::setEvent},
    {"place", &HvTSchUser::setPlace},
};

// The member's object, or null when it is missing or of another kind.
const picojson::object* objectMember(const picojson::object& object, const std::string& name) {
    const auto found = object.find(name);
    // A member of another kind counts as missing, so the caller skips that whole section.
    if (found == object.end() || !found->second.is<picojson::object>()) {
        return nullptr;
    }
    return &found->second.get<picojson::object>();
}

}  // namespace

HvTAPISchUserInfoResponse::HvTAPISchUserInfoResponse() = default;

HvTAPISchUserInfoResponse::~HvTAPISchUserInfoResponse() = default;

void HvTAPISchUserInfoResponse::setRequestedIds(const std::set<std::string>& ids) {
    // Copied, and used both to choose the reply form and to number the multicmd answers, so it
    // must match the ids the request carried.
    requestedIds_ = ids;
}

void HvTAPISchUserInfoResponse::setRepeatWindow(const std::string& first, const std::string& last) {
    windowFirst_ = first;
    windowLast_ = last;
}

void HvTAPISchUserInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    // Cleared after the base parse so that the status and error text come only from readReply.
    setErrorMessage(std::string());
    setStatus(std::string());
    readReply();
}

std::set<std::string> HvTAPISchUserInfoResponse::expandRepeatDates(
    const HvTSchUser& schedule) const {
    return detail::expandRepeatDates(schedule, windowFirst_, windowLast_);
}

void HvTAPISchUserInfoResponse::readReply() {
    picojson::value root;
    // Nothing is read when readStatusMember reports failure.
    if (!readStatusMember(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    if (requestedIds_.size() == 1) {
        // The plain form: the root is the schedule's own reply, whose status is read there.
        setStatus(std::string());
        // With the status just cleared, readSchedule takes the reply's status from this root's own
        // status member.
        readSchedule(reply, *requestedIds_.begin());
        return;
    }
    readErrorText(reply);
    std::map<std::string, std::string> idsByNumber;
    for (const std::string& id : requestedIds_) {
        // The size is taken before each insertion, so numbering starts at 0: ids {"a12", "b7"}
        // give "0" to "a12" and "1" to "b7", matching the command numbering.
        idsByNumber.emplace(std::to_string(idsByNumber.size()), id);
    }
    // The object's members come in ascending text order of their names.
    for (const auto& [name, value] : reply) {
        const auto id = idsByNumber.find(name);
        // Skips the root's status, the server time, non-object members and any number with no
        // requested id.
        if (name == "status" || name == SERVER_TIME || !value.is<picojson::object>() ||
            id == idsByNumber.end()) {
            continue;
        }
        readSchedule(value.get<picojson::object>(), id->second);
    }
    // Only the groupware's own answer says that a schedule is not there.
    checkAnswers(reply, requestedIds_.size());
}

void HvTAPISchUserInfoResponse::readSchedule(const picojson::object& reply, const std::string& id) {
    const auto status = reply.find("status");
    if (status == reply.end()) {
        // A schedule without status appends the not-found text, leaves the status as it is and
        // makes no record.
        appendError(STATUS_NOT_FOUND);
        return;
    }
    const std::string st = textOf(status->second);
    // Taken before this schedule touches the status, so an earlier "ng" is never overwritten by a
    // later "ok".
    const bool failedBefore = getStatus() == Constants::STATUS_NG;
    const auto number = reply.find("errorno");
    const auto message = reply.find("errormessage");
    if (st == Constants::STATUS_NG && number != reply.end() && message != reply.end()) {
        const std::string errorNumber = textOf(number->second);
        // These two errors drop the schedule without failing the reply. The status becomes "ok"
        // unless an earlier schedule failed, no error text is added and no record is made.
        if (errorNumber == Constants::ERRNO_110 || errorNumber == Constants::ERRNO_10008) {
            if (!failedBefore) {
                setStatus(Constants::STATUS_OK);
            }
            return;
        }
        // Any other error appends its coded text. The status becomes "ng" below, or already is
        // "ng".
        appendError(errorCodeText(errorNumber, toMs932(textOf(message->second))));
    }
    if (!failedBefore) {
        setStatus(st);
    }
    // Only an "ok" schedule becomes a record. An "ng" without both error members sets the status
    // but adds no text and no record.
    if (st != Constants::STATUS_OK) {
        return;
    }

    HvTSchUser schedule;
    schedule.setId(id);
    for (const TextMember& member : TEXT_MEMBERS) {
        if (reply.count(member.name) != 0) {
            (schedule.*member.set)(memberText(reply, member.name));
        }
    }
    for (const TextMember& member : NO_VALUE_MEMBERS) {
        // Read before the presence check, but used only when the member exists, with "--" stored
        // as the empty text.
        const std::string text = memberText(reply, member.name);
        if (reply.count(member.name) != 0) {
            (schedule.*member.set)(text == Constants::NO_VALUE ? std::string() : text);
        }
    }
    // allday counts by presence alone: any value, even false or empty, sets it.
    if (reply.count("allday") != 0) {
        schedule.setAllDay(true);
    }
    if (const picojson::object* pids = objectMember(reply, "pids")) {
        // Equal ids collapse because the result is a set.
        schedule.pids = readItemSet(*pids, "id");
    }
    if (const picojson::object* permitted = objectMember(reply, "permit_user")) {
        schedule.permitUser = readItemSet(*permitted, "id");
    }
    if (const picojson::object* otherTo = objectMember(reply, "otherto")) {
        schedule.otherTo = readItemSet(*otherTo, "id");
    }
    if (const picojson::object* dates = objectMember(reply, "dates")) {
        schedule.dates = readItemSet(*dates, "val");
    }
    if (const picojson::object* entry = objectMember(reply, "entry")) {
        // An entry object without id sets the empty text.
        schedule.setEntry(memberText(*entry, "id"));
    }
    if (const picojson::object* icon = objectMember(reply, "iconno")) {
        // Unlike entry, the icon number is set only when "no" is present.
        if (icon->count("no") != 0) {
            schedule.setIconNo(memberText(*icon, "no"));
        }
    }
    if (const picojson::object* visitor = objectMember(reply, "visitor")) {
        schedule.visit = readVisitors(*visitor);
    }
    // Expanded after all members are set, because the rule uses this record's start and end dates
    // and its repeat members.
    schedule.repeatDates = expandRepeatDates(schedule);
    // When the same id is read twice, emplace keeps the first record.
    schedules_.emplace(id, std::move(schedule));
}

void HvTAPISchUserInfoResponse::appendError(const std::string& text) {
    // Texts accumulate with no separator, one per failed schedule.
    setErrorMessage(getErrorMessage() + text);
}

std::set<std::string> HvTAPISchUserInfoResponse::readItemSet(const picojson::object& container,
                                                             const std::string& field) {
    std::set<std::string> texts;
    for (const picojson::object* item : itemObjects(container)) {
        texts.insert(memberText(*item, field));
    }
    return texts;
}

std::map<std::string, HvTVisitItem> HvTAPISchUserInfoResponse::readVisitors(
    const picojson::object& visitor) {
    std::map<std::string, HvTVisitItem> visitors;
    for (const picojson::object* item : itemObjects(visitor)) {
        // Visitors are keyed "1", "2", … in item order. As text keys, "10" sorts before "2" in the
        // map.
        visitors.emplace(std::to_string(visitors.size() + 1), readVisitItem(*item));
    }
    return visitors;
}

HvTVisitItem HvTAPISchUserInfoResponse::readVisitItem(const picojson::object& item) {
    HvTVisitItem visitor;
    // Each visitor field is set only when present. The name member is spelled "Name" with a
    // capital.
    if (item.count("officename") != 0) {
        visitor.setOfficeName(memberText(item, "officename"));
    }
    if (item.count("Name") != 0) {
        visitor.setName(memberText(item, "Name"));
    }
    if (item.count("members") != 0) {
        visitor.setMembers(memberText(item, "members"));
    }
    return visitor;
}

std::string HvTAPISchUserInfoResponse::memberText(const picojson::object& object,
                                                  const std::string& name) {
    const auto found = object.find(name);
    return found == object.end() ? std::string() : textOf(found->second);
}

}  // namespace Qmsy::API
