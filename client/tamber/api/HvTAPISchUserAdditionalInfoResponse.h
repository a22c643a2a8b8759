// The groupware's reply to an edit-page request: the visitor fields of each schedule.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::API {

// Fills the visit contact, location and note of the caller's records from the hidden inputs
// of their edit pages. A schedule the groupware reports as not available (error -110 or
// -2179) keeps its record without failing the reply; any other failed schedule makes the
// status "ng" and appends its error text. Values are taken byte for byte: character
// references of the page stay as they are ("&amp;").
class HvTAPISchUserAdditionalInfoResponse : public HvTAPIBaseResponse {
  public:
    // Edit pages longer than this are not read (a warning line says so).
    static constexpr std::size_t MAX_EDIT_PAGE_BYTES = 4 * 1024 * 1024;

    HvTAPISchUserAdditionalInfoResponse();
    ~HvTAPISchUserAdditionalInfoResponse() override;

    // The records to fill, by schedule id; their ascending text order is the numbering of
    // the multicmd replies.
    void setSchedules(const std::map<std::string, Qmsy::Entity::HvTSchUser>& schedules);
    std::map<std::string, Qmsy::Entity::HvTSchUser>& getSchedules() { return schedules_; }

    // Clears the status and error text, then reads the reply with readReply.
    void parse(const std::string& body) override;
    // Reads `body`, numbering the commands by the ids of `schedules`: the root's status and
    // error text, then each command's reply in ascending name order. Error texts are MS932
    // ("エラーコード N：message", line-break tags removed from the root's message and kept in
    // a command's); "status is not found." and "html is not found." are appended for a
    // command's reply without them. A reply without an answer to one of the commands is not
    // usable (checkAnswers).
    void readReply(const std::string& body,
                   std::map<std::string, Qmsy::Entity::HvTSchUser> schedules);
    // Fills the visitor fields of the record `id` from `html` when it is a schedule edit page
    // (it holds <div id="sch-entry"): each field from the last hidden input of its name
    // whose attributes are value, type "hidden" and name (and data-name for the contact) in
    // that order; a field without such an input keeps its value.
    void scrapeEditPage(const std::string& html, const std::string& id);

  private:
    // Status "ok" unless it is "ng" already.
    void keepStatusOk();
    void appendError(const std::string& text);

    std::map<std::string, Qmsy::Entity::HvTSchUser> schedules_;
};

}  // namespace Qmsy::API
