// What every reply of the groupware holds: the raw body, its status and its error text.
#pragma once

#include <Poco/Net/HTTPResponse.h>

#include <picojson.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Qmsy::API {

// The HTTP status, reason and headers (filled in by the transport) plus the reply's body,
// status text and error text. `getStatus` and `setStatus` here are the reply's status text;
// the HTTP status is the base class's (reach it through a Poco::Net::HTTPResponse
// reference). Subclasses override `parse`: they call the base's and then read their members
// after readReply. Nothing here throws on a bad reply; the error text says what went wrong
// and the status text stays empty.
class HvTAPIBaseResponse : public Poco::Net::HTTPResponse {
  public:
    HvTAPIBaseResponse();
    ~HvTAPIBaseResponse() override;

    // Keeps the raw body of an HTTP 200 reply.
    virtual void parse(const std::string& body);

    const std::string& getBody() const { return body_; }
    // MS932, except the part of a JSON syntax-error text that repeats the reply's own bytes.
    const std::string& getErrorMessage() const { return errorMessage_; }
    // "ok", "ng", another status text, or empty when none was read.
    const std::string& getStatus() const { return status_; }
    using Poco::Net::HTTPResponse::setStatus;
    void setStatus(const std::string& status) { status_ = status; }
    // REQUIRES: `errorMessage` is MS932.
    void setErrorMessage(const std::string& errorMessage) { errorMessage_ = errorMessage; }

    // `text` without its line-break tags (br in any case, optional white space and slash).
    static std::string stripLineBreakTags(const std::string& text);

  protected:
    // The error text of a reply without a "status" member.
    static constexpr const char* STATUS_NOT_FOUND = "status is not found.";
    // The member of a schedule reply that holds the groupware's clock, beside the rows.
    static constexpr const char* SERVER_TIME = "servertime";

    // Reads the kept body: parses it as JSON into `root` and sets the status text and, for an
    // "ng" reply with "errorno" and "errormessage", the error text "エラーコード N：message"
    // (MS932, line-break tags removed). A body that is not JSON (a value the JSON reader
    // refuses included, such as a number out of the range of a double), not an object or
    // without "status" sets the error text instead. The status text, the error number and
    // message, and the JSON reader's text are each cut as the logger shortens a value. True only
    // for status "ok"; then `root` holds the reply object for the subclass to read.
    bool readReply(picojson::value& root);
    // readReply without the error text of an "ng" reply: the error text is set only for a
    // body that is not JSON, not an object or has no "status".
    bool readStatus(picojson::value& root);

    // The JSON library's text form of a value: "null", "true", integral numbers without
    // decimals, strings as their UTF-8 content, "array", "object".
    static std::string textOf(const picojson::value& value);
    // Sets `target` to the text form of member `name` of `object` when it is present;
    // true when it was.
    static bool readMember(const picojson::object& object, const std::string& name,
                           std::string& target);
    // Sets `target` to member `name` of `object` read as a whole base-10 number from its text
    // form (leading white space and a sign allowed, nothing left over, saturated to 32 bits);
    // true when it was. A missing member or another text leaves `target` alone.
    static bool readNumber(const picojson::object& object, const std::string& name,
                           int32_t& target);
    // The entries of a listing reply: the objects of member "item" of the reply's member
    // "list" (itself an object), one for an object, each object element in order for an
    // array; none otherwise. The pointers point into `reply`.
    static std::vector<const picojson::object*> listItems(const picojson::object& reply);
    // Reads the kept body as a listing reply: when readStatus succeeds, sets `allCount` to
    // "allcnt" when that is a whole number and hands each entry of the listing (listItems) to
    // `readEntry`, in order; false otherwise, touching neither.
    bool readListing(int32_t& allCount,
                     const std::function<void(const picojson::object& entry)>& readEntry);
    // The text form of member `name` of `object`; empty when it is missing.
    static std::string memberText(const picojson::object& object, const std::string& name);
    // The objects of member "item" of `container`: the object itself, or the object elements
    // of an array in order; none for anything else. The pointers point into `container`.
    static std::vector<const picojson::object*> itemObjects(const picojson::object& container);
    // "エラーコード <number>：<message>" (MS932) of an "ng" reply, each of the two cut as the
    // logger shortens a value; `message` is MS932.
    static std::string errorCodeText(const std::string& number, const std::string& message);

    // Parses the kept body and reads its status; false, with the error text set, when the
    // body is not JSON, not an object or has no "status".
    bool readStatusMember(picojson::value& root);
    // When the status read is "ng" and `reply` has "errorno" and "errormessage", sets the
    // error text "エラーコード N：message" (MS932, line-break tags removed).
    void readErrorText(const picojson::object& reply);
    // The text form of "errorno" of an "ng" reply `root` that has both "errorno" and
    // "errormessage"; empty for any other reply.
    std::string failureNumber(const picojson::value& root) const;
    // Checks that `reply`, the root of a multicmd reply read with the status "ok" (or any
    // other but "ng"), holds an answer to each of the `count` commands sent: a member "0",
    // "1", ... that is an object with a "status". A command without one appends "no answer to
    // command <n>." to the error text, and the status then becomes empty: a reply that lacks
    // an answer is no answer to the request, whatever the others say. A reply read "ng" has
    // failed already and is left as it is. True when every command has its answer.
    bool checkAnswers(const picojson::object& reply, std::size_t count);

  private:
    std::string body_;
    std::string errorMessage_;
    std::string status_;
};

}  // namespace Qmsy::API
