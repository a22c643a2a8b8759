/*
 * Reads a multicmd reply of schedule edit pages and copies visitor fields from each page's hidden
 * inputs into the caller's schedule records. The caller hands over the records with setSchedules
 * first. Parsing then numbers them in ascending id order to pair each numbered command reply with
 * its schedule, folds the command statuses into one status and gathers error texts.
 */
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"

#include <picojson.h>

#include <boost/regex.hpp>

#include "client/tamber/api/HvTAPIConstants.h"
#include "net/LogLine.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

namespace Constants = HvTAPIConstants;
using Qmsy::Entity::HvTSchUser;

const char* const HTML_NOT_FOUND = "html is not found.";
// The three %s are the schedule id, the page's size and the size limit, filled in that order.
const char* const PAGE_TOO_LARGE = "edit page of schedule %s not read: %s bytes, more than %s";

const char* const INPUT_OPEN = "<input";

// The page is a schedule edit page.
const boost::regex EDIT_PAGE_MARK("<div\\sid=\"sch-entry\"", boost::regex::perl);

// One hidden input per field, matched from its "<input" on; group 1 is the value. A value
// holds no double quote, so a match never reaches past its own tag and the search stays
// linear in the page's length.
struct InputField {
    boost::regex pattern;
    void (HvTSchUser::*set)(const std::string&);
};

const InputField INPUT_FIELDS[] = {
    {boost::regex("<input\\s+value=\"([^\"]*)\"\\s+type=\"hidden\"\\s+name=\"visit_contact\""
                  "\\s+data-name=\"[^\"]*\"\\s*/>",
                  boost::regex::perl),
     &HvTSchUser::setVisitContact},
    {boost::regex("<input\\s+value=\"([^\"]*)\"\\s+type=\"hidden\"\\s+name=\"visit_location\""
                  "\\s*/>",
                  boost::regex::perl),
     &HvTSchUser::setVisitLocation},
    {boost::regex("<input\\s+value=\"([^\"]*)\"\\s+type=\"hidden\"\\s+name=\"visit_note\"\\s*/>",
                  boost::regex::perl),
     &HvTSchUser::setVisitNote},
};

// The value of the last input of `html` that `pattern` matches from its "<input" on.
bool lastInputValue(const std::string& html, const boost::regex& pattern, std::string& value) {
    // Walks the "<input" occurrences from the last one back, and the first one the pattern matches
    // in place wins. For example, with matching inputs at offsets 10 and 500, the one at 500 is
    // tried first and returned.
    std::string::size_type at = html.rfind(INPUT_OPEN);
    while (at != std::string::npos) {
        boost::smatch match;
        const auto from = html.begin() + static_cast<std::string::difference_type>(at);
        if (boost::regex_search(from, html.end(), match, pattern, boost::match_continuous)) {
            value = match[1].str();
            return true;
        }
        // Stops at offset 0, since at - 1 would wrap around the unsigned size type.
        if (at == 0) {
            break;
        }
        at = html.rfind(INPUT_OPEN, at - 1);
    }
    return false;
}

}  // namespace

HvTAPISchUserAdditionalInfoResponse::HvTAPISchUserAdditionalInfoResponse() = default;

HvTAPISchUserAdditionalInfoResponse::~HvTAPISchUserAdditionalInfoResponse() = default;

void HvTAPISchUserAdditionalInfoResponse::setSchedules(
    const std::map<std::string, HvTSchUser>& schedules) {
    schedules_ = schedules;
}

void HvTAPISchUserAdditionalInfoResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    // Status and error text start empty, since readReply appends to the error text and keeps an
    // "ng" once it is set.
    setErrorMessage(std::string());
    setStatus(std::string());
    readReply(body, schedules_);
}

void HvTAPISchUserAdditionalInfoResponse::readReply(const std::string& body,
                                                    std::map<std::string, HvTSchUser> schedules) {
    // Maps command number to schedule id. With ids "12" and "7", the text order gives "0" for "12"
    // and "1" for "7".
    std::map<std::string, std::string> idsByNumber;
    for (const auto& entry : schedules) {
        idsByNumber.emplace(std::to_string(idsByNumber.size()), entry.first);
    }
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readStatusMember(root)) {
        return;
    }
    const picojson::object& reply = root.get<picojson::object>();
    readErrorText(reply);
    // The object's members come in ascending text order of their names.
    for (const auto& [name, value] : reply) {
        // Skips the root's own status and server-time members, non-objects, and names that number
        // no command. Eleven commands are visited as "0", "1", "10", "2" and so on.
        const auto id = idsByNumber.find(name);
        if (name == "status" || name == SERVER_TIME || !value.is<picojson::object>() ||
            id == idsByNumber.end()) {
            continue;
        }
        const picojson::object& command = value.get<picojson::object>();
        const auto status = command.find("status");
        if (status == command.end()) {
            appendError(STATUS_NOT_FOUND);
            continue;
        }
        const std::string st = textOf(status->second);
        if (st == Constants::STATUS_NG) {
            const auto number = command.find("errorno");
            const auto message = command.find("errormessage");
            if (number != command.end() && message != command.end()) {
                const std::string errorNumber = textOf(number->second);
                // These two error numbers mean the schedule is not available. The reply stays "ok"
                // unless it is already "ng", and no error text is added.
                if (errorNumber == Constants::ERRNO_110 || errorNumber == Constants::ERRNO_2179) {
                    keepStatusOk();
                    continue;
                }
                appendError(errorCodeText(errorNumber, toMs932(textOf(message->second))));
            }
            // Set even when the error number or message is missing; in that case no text is
            // appended.
            setStatus(Constants::STATUS_NG);
            continue;
        }
        // A later command's status never overwrites an "ng" from an earlier command.
        if (getStatus() != Constants::STATUS_NG) {
            setStatus(st);
        }
        if (st != Constants::STATUS_OK) {
            continue;
        }
        const auto html = command.find("html");
        if (html == command.end()) {
            appendError(HTML_NOT_FOUND);
            continue;
        }
        scrapeEditPage(textOf(html->second), id->second);
    }
    // Runs after the loop with the number of commands sent, so a command left unanswered is
    // caught.
    checkAnswers(reply, idsByNumber.size());
}

void HvTAPISchUserAdditionalInfoResponse::scrapeEditPage(const std::string& html,
                                                         const std::string& id) {
    // With the 4 MiB limit, a 5,000,000-byte page is skipped with a warning, and both the record
    // and the status stay as they are.
    if (html.size() > MAX_EDIT_PAGE_BYTES) {
        Logger::warn(Outbound::formatLine(PAGE_TOO_LARGE, id, std::to_string(html.size()),
                                          std::to_string(MAX_EDIT_PAGE_BYTES)));
        return;
    }
    const auto record = schedules_.find(id);
    // A page for an unknown id, or one without the edit-page mark, counts as an "ok" reply with
    // nothing to fill.
    if (record == schedules_.end() || !boost::regex_search(html, EDIT_PAGE_MARK)) {
        keepStatusOk();
        return;
    }
    for (const InputField& field : INPUT_FIELDS) {
        std::string value;
        if (lastInputValue(html, field.pattern, value)) {
            (record->second.*field.set)(value);
        }
    }
}

void HvTAPISchUserAdditionalInfoResponse::keepStatusOk() {
    if (getStatus() != Constants::STATUS_NG) {
        setStatus(Constants::STATUS_OK);
    }
}

void HvTAPISchUserAdditionalInfoResponse::appendError(const std::string& text) {
    // Texts are joined with no separator between them.
    setErrorMessage(getErrorMessage() + text);
}

}  // namespace Qmsy::API
