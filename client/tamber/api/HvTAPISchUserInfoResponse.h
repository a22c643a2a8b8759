// The groupware's reply to a schedule read request.
#pragma once

#include <picojson.h>

#include <map>
#include <set>
#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/entity/HvTSchUser.h"
#include "client/tamber/entity/HvTVisitItem.h"

namespace Qmsy::API {

// Reads one full record per schedule of the reply, keyed by schedule id, each with the
// occurrence dates of its repeat rule. The caller names the ids it asked for first: their
// ascending text order is the numbering of the multicmd replies. A schedule the groupware
// reports as not available to the user (error -110 or -10008) is left out without failing
// the reply; any other failed schedule makes the status "ng" and appends its error text, and
// a multicmd reply without an answer to one of the ids is not usable (checkAnswers).
class HvTAPISchUserInfoResponse : public HvTAPIBaseResponse {
  public:
    HvTAPISchUserInfoResponse();
    ~HvTAPISchUserInfoResponse() override;

    // The ids the request carries; one id means the plain form of the reply.
    void setRequestedIds(const std::set<std::string>& ids);
    // Bounds the occurrence dates kept in each record's repeatDates to `first` .. `last`
    // ("yyyymmdd", both included; empty leaves that side open, as by default).
    void setRepeatWindow(const std::string& first, const std::string& last);
    std::map<std::string, Qmsy::Entity::HvTSchUser>& getSchedules() { return schedules_; }

    // Clears the status and error text, then reads the reply. Strings stay UTF-8; error
    // texts are MS932 ("エラーコード N：message", line-break tags removed from a multicmd
    // root's message and kept in a schedule's).
    void parse(const std::string& body) override;

    // The occurrence dates ("yyyymmdd") of the record's repeat rule between its start and
    // end dates and within the repeat window; empty for no repeat or a repeat on listed
    // dates. A month or year that lacks the day contributes nothing.
    std::set<std::string> expandRepeatDates(const Qmsy::Entity::HvTSchUser& schedule) const;

  private:
    void readReply();
    void readSchedule(const picojson::object& reply, const std::string& id);
    void appendError(const std::string& text);
    // The texts of `field` of the items of the container's "item" (an array of objects or a
    // single object); an item without the field gives the empty text.
    static std::set<std::string> readItemSet(const picojson::object& container,
                                             const std::string& field);
    static std::map<std::string, Qmsy::Entity::HvTVisitItem> readVisitors(
        const picojson::object& visitor);
    static Qmsy::Entity::HvTVisitItem readVisitItem(const picojson::object& item);
    // The member's text form, or the empty text without the member.
    static std::string memberText(const picojson::object& object, const std::string& name);

    std::set<std::string> requestedIds_;
    std::map<std::string, Qmsy::Entity::HvTSchUser> schedules_;
    std::string windowFirst_;
    std::string windowLast_;
};

}  // namespace Qmsy::API
