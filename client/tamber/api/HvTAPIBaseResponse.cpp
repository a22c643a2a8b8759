/*
 * Turns a groupware reply body into a status text and an error text. parse only keeps the body;
 * readReply or readStatus later parse it as JSON, read "status" and, for "ng", build the MS932
 * error text. Subclasses then pull members through readMember, readNumber and listItems, all of
 * which work on the JSON library's text form of a value. checkAnswers checks a multi-command
 * reply. Status and error text are member state that these steps set, append to or clear.
 */
#include "client/tamber/api/HvTAPIBaseResponse.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>
#include <exception>

#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/DecimalText.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

// The error text of an "ng" reply: error number and message, MS932.
const std::string ERROR_CODE_FORMAT = toMs932("エラーコード %s：%s");
const char* const ROOT_NOT_OBJECT = "root is not object.";
const char* const VALUE_REFUSED = "value refused by the JSON reader.";
const char* const NO_ANSWER = "no answer to command %s.";

}  // namespace

HvTAPIBaseResponse::HvTAPIBaseResponse() = default;

HvTAPIBaseResponse::~HvTAPIBaseResponse() = default;

void HvTAPIBaseResponse::parse(const std::string& body) {
    // Parsing waits for readReply or readStatus. Each of them parses the kept body afresh into the
    // root it is given.
    body_ = body;
}

std::string HvTAPIBaseResponse::stripLineBreakTags(const std::string& text) {
    // Matches "<br>", "<BR >", "<br/>" and "<Br \n/>"; a tag with attributes is left in place.
    static const boost::regex LINE_BREAK("<[bB][rR][ \\t\\r\\n]*/?>");
    return boost::regex_replace(text, LINE_BREAK, "", boost::regex_constants::format_literal);
}

bool HvTAPIBaseResponse::readStatus(picojson::value& root) {
    return readStatusMember(root) && status_ == HvTAPIConstants::STATUS_OK;
}

bool HvTAPIBaseResponse::readReply(picojson::value& root) {
    if (!readStatusMember(root)) {
        return false;
    }
    // readStatusMember returned true only after checking that the root is an object, so this get
    // is valid.
    readErrorText(root.get<picojson::object>());
    return status_ == HvTAPIConstants::STATUS_OK;
}

void HvTAPIBaseResponse::readErrorText(const picojson::object& reply) {
    // Any status other than "ng", "ok" included, leaves the error text as it is.
    if (status_ != HvTAPIConstants::STATUS_NG) {
        return;
    }
    const auto number = reply.find("errorno");
    const auto message = reply.find("errormessage");
    // Both members are needed. An "ng" reply with only one of them keeps the previous error text,
    // which is empty on a fresh response.
    if (number != reply.end() && message != reply.end()) {
        errorMessage_ = errorCodeText(textOf(number->second),
                                      toMs932(stripLineBreakTags(textOf(message->second))));
    }
}

std::string HvTAPIBaseResponse::failureNumber(const picojson::value& root) const {
    // Also empty when the root is not an object, so this can be called on a reply that failed to
    // parse.
    if (status_ != HvTAPIConstants::STATUS_NG || !root.is<picojson::object>()) {
        return std::string();
    }
    const picojson::object& reply = root.get<picojson::object>();
    return reply.count("errormessage") != 0 ? memberText(reply, "errorno") : std::string();
}

bool HvTAPIBaseResponse::checkAnswers(const picojson::object& reply, std::size_t count) {
    if (status_ == HvTAPIConstants::STATUS_NG) {
        // Failed already, and said why.
        return false;
    }
    bool answered = true;
    for (std::size_t command = 0; command < count; ++command) {
        // Answers are keyed by command index as text. With count 3 the reply must hold "0", "1"
        // and "2". If "1" is missing, "no answer to command 1." is appended and the loop goes on,
        // so every missing index is listed.
        const std::string number = std::to_string(command);
        const auto found = reply.find(number);
        if (found != reply.end() && found->second.is<picojson::object>() &&
            found->second.get<picojson::object>().count("status") != 0) {
            continue;
        }
        errorMessage_ += (boost::format(NO_ANSWER) % number).str();
        answered = false;
    }
    if (!answered) {
        // With the status cleared, later checks treat the reply as having no status, even if it
        // read "ok".
        status_.clear();
    }
    return answered;
}

bool HvTAPIBaseResponse::readStatusMember(picojson::value& root) {
    std::string error;
    try {
        // picojson::parse returns an empty string on success and a description of the failure
        // otherwise.
        error = picojson::parse(root, body_);
    } catch (const std::exception&) {
        // A value the reader refuses, such as a number beyond the range of a double.
        error = VALUE_REFUSED;
    }
    if (!error.empty()) {
        // The JSON reader's text quotes the reply from the point it stopped at.
        errorMessage_ = Logger::shorten(error);
        return false;
    }
    if (!root.is<picojson::object>()) {
        errorMessage_ = ROOT_NOT_OBJECT;
        return false;
    }
    // A status that is not a string still reads through its text form: the number 1 gives "1".
    if (!readMember(root.get<picojson::object>(), "status", status_)) {
        errorMessage_ = STATUS_NOT_FOUND;
        return false;
    }
    // Failure lines name the status read.
    status_ = Logger::shorten(status_);
    return true;
}

std::string HvTAPIBaseResponse::textOf(const picojson::value& value) {
    return value.to_str();
}

bool HvTAPIBaseResponse::readMember(const picojson::object& object, const std::string& name,
                                    std::string& target) {
    const auto found = object.find(name);
    if (found == object.end()) {
        return false;
    }
    target = textOf(found->second);
    return true;
}

std::string HvTAPIBaseResponse::memberText(const picojson::object& object,
                                           const std::string& name) {
    std::string text;
    // readMember's result is not needed here: a missing member leaves the text empty.
    readMember(object, name, text);
    return text;
}

bool HvTAPIBaseResponse::readListing(
    int32_t& allCount, const std::function<void(const picojson::object& entry)>& readEntry) {
    picojson::value root;
    if (!readStatus(root)) {
        return false;
    }
    const picojson::object& reply = root.get<picojson::object>();
    // The entries are read whether or not "allcnt" could be read.
    readNumber(reply, "allcnt", allCount);
    for (const picojson::object* entry : listItems(reply)) {
        readEntry(*entry);
    }
    return true;
}

bool HvTAPIBaseResponse::readNumber(const picojson::object& object, const std::string& name,
                                    int32_t& target) {
    std::string text;
    // readStrtolDecimal runs only when the member exists. " 42" gives 42, while "4x" leaves the
    // target unchanged.
    return readMember(object, name, text) && readStrtolDecimal(text, target);
}

std::string HvTAPIBaseResponse::errorCodeText(const std::string& number,
                                              const std::string& message) {
    // The number is cut with the plain shortener and the message with the MS932 one before
    // formatting.
    return (boost::format(ERROR_CODE_FORMAT) % Logger::shorten(number) %
            Logger::shortenMs932(message))
        .str();
}

std::vector<const picojson::object*> HvTAPIBaseResponse::listItems(const picojson::object& reply) {
    const auto list = reply.find("list");
    // An absent "list", or one that is an array or a scalar, yields no entries.
    if (list == reply.end() || !list->second.is<picojson::object>()) {
        return {};
    }
    return itemObjects(list->second.get<picojson::object>());
}

std::vector<const picojson::object*> HvTAPIBaseResponse::itemObjects(
    const picojson::object& container) {
    std::vector<const picojson::object*> items;
    const auto item = container.find("item");
    if (item == container.end()) {
        return items;
    }
    // A single entry comes as an object and several come as an array. Callers get one vector for
    // either shape.
    if (item->second.is<picojson::object>()) {
        items.push_back(&item->second.get<picojson::object>());
    } else if (item->second.is<picojson::array>()) {
        for (const picojson::value& element : item->second.get<picojson::array>()) {
            // Elements that are not objects, such as strings or null, are skipped, so the result
            // can be shorter than the array.
            if (element.is<picojson::object>()) {
                items.push_back(&element.get<picojson::object>());
            }
        }
    }
    return items;
}

}  // namespace Qmsy::API
