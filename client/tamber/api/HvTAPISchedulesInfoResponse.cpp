/*
 * Reads schprivate and schpsetgen replies into the listing the caller hands in. The setters must
 * describe the request before parse. multicmd, withSettings and the command count decide how
 * readBody walks the reply, and the mode flags decide whether each listed item adds a record
 * (collectItem) or strikes a date (strikeListedDate). In deletion-dates mode, readBody brackets
 * the reading with prepareDeleteDates and finishDeleteDates. Each command's status goes through
 * readCommandStatus, which keeps the first "ng".
 */
#include "client/tamber/api/HvTAPISchedulesInfoResponse.h"

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

namespace Constants = HvTAPIConstants;
using Qmsy::Entity::HvTSchUser;

// Name of the multicmd reply member for command 0, which is the settings command when withSettings
// is set.
const char* const SETTINGS_REPLY = "0";

// Listed members of an item that collecting mode keeps with `readDetails`.
struct DetailMember {
    const char* name;
    void (HvTSchUser::*set)(const std::string&);
};

const DetailMember DETAIL_MEMBERS[] = {
    {"startdate", &HvTSchUser::setStartDate}, {"enddate", &HvTSchUser::setEndDate},
    {"starttime", &HvTSchUser::setStartTime}, {"endtime", &HvTSchUser::setEndTime},
    {"detail", &HvTSchUser::setDetail},       {"repeat", &HvTSchUser::setRepeat},
};

}  // namespace

HvTAPISchedulesInfoResponse::HvTAPISchedulesInfoResponse() = default;

HvTAPISchedulesInfoResponse::~HvTAPISchedulesInfoResponse() = default;

void HvTAPISchedulesInfoResponse::setSchedules(const Qmsy::Entity::HvTSchedules& schedules) {
    schedules_ = schedules;
}

void HvTAPISchedulesInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    setErrorMessage(std::string());
    setStatus(std::string());
    readBody();
}

void HvTAPISchedulesInfoResponse::readBody() {
    picojson::value root;
    const bool withStatus = readStatusMember(root);
    // Only an object without "status" reads on (the plain form's reply says so itself).
    if (!withStatus && (!root.is<picojson::object>() || getErrorMessage() != STATUS_NOT_FOUND)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    if (deleteDatesMode_) {
        prepareDeleteDates();
    }
    if (!multicmd_) {
        // The plain form's reply carries its own status, so the root's results are cleared before
        // readCommandStatus reads it.
        setStatus(std::string());
        setErrorMessage(std::string());
        readListReply(reply);
    } else {
        // A multicmd root needs its own status; returning here also skips finishDeleteDates after
        // prepareDeleteDates has run.
        if (!withStatus) {
            return;
        }
        readErrorText(reply);
        // The object's members come in ascending text order of their names.
        for (const auto& [name, value] : reply) {
            // Skips the root's status, the server time and non-object members; every other object
            // member counts as a command reply.
            if (name == "status" || name == "servertime" || !value.is<picojson::object>()) {
                continue;
            }
            if (withSettings_ && name == SETTINGS_REPLY) {
                readSettingsReply(value.get<picojson::object>());
            } else {
                readListReply(value.get<picojson::object>());
            }
        }
        // A view without its answer would count as one without schedules.
        checkAnswers(reply, commandCount_);
    }
    // Runs after every listed occurrence has been struck, copying the final deleteDates into
    // serverDeleteDates.
    if (deleteDatesMode_) {
        finishDeleteDates();
    }
}

bool HvTAPISchedulesInfoResponse::readCommandStatus(const picojson::object& reply) {
    const auto status = reply.find("status");
    if (status == reply.end()) {
        // Appends the not-found text and returns false without touching the status.
        setErrorMessage(getErrorMessage() + STATUS_NOT_FOUND);
        return false;
    }
    const std::string st = textOf(status->second);
    const auto number = reply.find("errorno");
    const auto message = reply.find("errormessage");
    if (st == Constants::STATUS_NG && number != reply.end() && message != reply.end()) {
        setErrorMessage(getErrorMessage() +
                        errorCodeText(textOf(number->second), toMs932(textOf(message->second))));
    }
    // Once the status is "ng" it stays "ng"; until then each command's status replaces it, so the
    // last one read decides.
    if (getStatus() != Constants::STATUS_NG) {
        setStatus(st);
    }
    return st == Constants::STATUS_OK;
}

void HvTAPISchedulesInfoResponse::readListReply(const picojson::object& reply) {
    if (!readCommandStatus(reply)) {
        return;
    }
    std::string accessAdd;
    // Copied whenever present, in either mode, so a later reply overwrites an earlier one's value.
    if (readMember(reply, "accessadd", accessAdd)) {
        schedules_.setAccessAdd(accessAdd);
    }
    const auto list = reply.find("slist");
    // A missing or non-object slist leaves the listing as it is.
    if (list == reply.end() || !list->second.is<picojson::object>()) {
        return;
    }
    for (const picojson::object* item : itemObjects(list->second.get<picojson::object>())) {
        if (deleteDatesMode_) {
            strikeListedDate(*item);
        } else {
            collectItem(*item);
        }
    }
}

void HvTAPISchedulesInfoResponse::readSettingsReply(const picojson::object& reply) {
    if (!readCommandStatus(reply)) {
        return;
    }
    readMember(reply, "unit", unit_);
    readMember(reply, "openperm", openPerm_);
}

void HvTAPISchedulesInfoResponse::collectItem(const picojson::object& item) {
    std::string id;
    // Skips items without sid and ids already held, so the first item seen for an id wins,
    // including records handed in through setSchedules.
    if (!readMember(item, "sid", id) || schedules_.schedules.count(id) != 0) {
        return;
    }
    HvTSchUser schedule;
    schedule.setId(id);
    if (readDetails_) {
        for (const DetailMember& member : DETAIL_MEMBERS) {
            std::string value;
            if (readMember(item, member.name, value)) {
                (schedule.*member.set)(value);
            }
        }
    }
    schedules_.schedules.emplace(id, std::move(schedule));
}

void HvTAPISchedulesInfoResponse::strikeListedDate(const picojson::object& item) {
    std::string id;
    // Only ids in repeatedScheduleIds are struck; such an id without a record, or an item without
    // startdate, is ignored.
    if (!readMember(item, "sid", id) || schedules_.repeatedScheduleIds.count(id) == 0) {
        return;
    }
    const auto schedule = schedules_.schedules.find(id);
    std::string date;
    if (schedule != schedules_.schedules.end() && readMember(item, "startdate", date)) {
        // Erasing a date that is not in the set has no effect.
        schedule->second.deleteDates.erase(date);
    }
}

void HvTAPISchedulesInfoResponse::prepareDeleteDates() {
    for (auto& [id, schedule] : schedules_.schedules) {
        // The flag makes this seeding happen once per record, so dates struck by an earlier parse
        // on the same listing stay struck.
        if (schedules_.repeatedScheduleIds.count(id) != 0 && !schedule.getDeleteDatesFlg()) {
            schedule.deleteDates = schedule.repeatDates;
            schedule.setDeleteDatesFlg(true);
        }
    }
}

void HvTAPISchedulesInfoResponse::finishDeleteDates() {
    for (auto& [id, schedule] : schedules_.schedules) {
        if (schedules_.repeatedScheduleIds.count(id) != 0) {
            schedule.serverDeleteDates = schedule.deleteDates;
        }
    }
}

}  // namespace Qmsy::API
