// The groupware's reply to a schedule list request.
#pragma once

#include <picojson.h>

#include <cstddef>
#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/entity/HvTSchedules.h"

namespace Qmsy::API {

// Reads the list replies into the listing the caller hands in, in one of two modes.
// Collecting: every schedule id listed that the listing does not hold yet becomes a new
// record (its id, and with `readDetails` the listed dates, times, detail and repeat kind of
// the first item seen). Deletion dates: each periodically repeating schedule of the listing
// starts its deleteDates as its repeatDates once (deleteDatesFlg), loses every date on
// which an occurrence is listed, and ends with serverDeleteDates equal to deleteDates.
// One failed reply makes the status "ng"; otherwise the last reply read decides. A multicmd
// reply without an answer to one of the commands sent is not usable (checkAnswers).
class HvTAPISchedulesInfoResponse : public HvTAPIBaseResponse {
  public:
    HvTAPISchedulesInfoResponse();
    ~HvTAPISchedulesInfoResponse() override;

    // Replaces the listing by a copy of `schedules`.
    void setSchedules(const Qmsy::Entity::HvTSchedules& schedules);
    // The reply is a multicmd reply (false: the plain form's single reply).
    void setMulticmd(bool multicmd) { multicmd_ = multicmd; }
    // The multicmd command "0" is the settings command.
    void setWithSettings(bool withSettings) { withSettings_ = withSettings; }
    // The number of commands of the multicmd request, each of which must have its answer.
    void setCommandCount(std::size_t count) { commandCount_ = count; }
    void setDeleteDatesMode(bool deleteDatesMode) { deleteDatesMode_ = deleteDatesMode; }
    void setReadDetails(bool readDetails) { readDetails_ = readDetails; }

    Qmsy::Entity::HvTSchedules& getSchedules() { return schedules_; }
    // "unit" and "openperm" of the settings reply (UTF-8).
    const std::string& getUnit() const { return unit_; }
    const std::string& getOpenPerm() const { return openPerm_; }

    // Clears the status and error text, then reads the reply. Error texts are MS932
    // ("エラーコード N：message", line-break tags removed from a multicmd root's message and
    // kept in a command's).
    void parse(const std::string& body) override;

  private:
    void readBody();
    // Reads one command's status into the whole reply's; true when it is "ok".
    bool readCommandStatus(const picojson::object& reply);
    void readListReply(const picojson::object& reply);
    void readSettingsReply(const picojson::object& reply);
    void collectItem(const picojson::object& item);
    void strikeListedDate(const picojson::object& item);
    void prepareDeleteDates();
    void finishDeleteDates();

    bool multicmd_ = false;
    bool withSettings_ = false;
    bool deleteDatesMode_ = false;
    bool readDetails_ = false;
    std::size_t commandCount_ = 0;
    Qmsy::Entity::HvTSchedules schedules_;
    std::string unit_;
    std::string openPerm_;
};

}  // namespace Qmsy::API
