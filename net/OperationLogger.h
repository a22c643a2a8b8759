// The log frame of one operation of a client of another system: the operation's texts, the
// logger that writes its start, outcome and end lines, and the course of one of its requests.
//
// A client operation is a request, a response and a row of texts:
//
//     static const Outbound::OperationTexts TEXTS = Outbound::operationTexts(
//         "▼伝言登録API問い合わせ開始", "▲伝言登録API問い合わせ終了", "伝言登録API問い合わせ");
//     Outbound::OperationLogger log(user.getSyncUsersId(), TEXTS);
//     Request request(...);
//     Response response;
//     if (log.callReported([&] { send(request, response); return status(response); },
//                          Outbound::LOG_ONLY) != Outbound::CallOutcome::SUCCEEDED) {
//         return false;
//     }
#pragma once

#include <Poco/Exception.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "net/Stopwatch.h"

namespace Qmsy::Outbound {

// How an operation's end line shows the time the operation took.
enum class Elapsed {
    NONE,                // nothing
    WHOLE_MILLISECONDS,  // " (<whole milliseconds> msec)", on a monotonic clock
    MILLISECONDS,        // " (<milliseconds with six decimals> msec)", on the local time
};

// What a library-failure line quotes of the exception: its message or its display text (its
// class name, ": " and the message), whole or shortened as the logger shortens a value; or,
// shortened, its message, and its name when it has none (the network library's "No message
// received").
enum class ExceptionText {
    MESSAGE,
    DISPLAY_TEXT,
    SHORT_MESSAGE,
    SHORT_DISPLAY_TEXT,
    SHORT_MESSAGE_OR_NAME
};

// The texts of one operation's log frame, MS932 and without the line prefix: start, end,
// success, failure ("%s": what the reply said) and library failure ("%s(%d)": the exception's
// text and code); and how the end line and the library failure read.
struct OperationTexts {
    std::string start;
    std::string end;
    std::string success;
    std::string failure;
    std::string libraryFailure;
    Elapsed elapsed = Elapsed::MILLISECONDS;
    ExceptionText exceptionText = ExceptionText::SHORT_DISPLAY_TEXT;
    // Whether the end line is also written when an exception leaves the operation.
    bool endOnException = true;
};

// The texts of the operation `name` (UTF-8): `start`, `end`, then `name` followed by "が成功",
// "が失敗\n%s" and "が失敗\n%s(%d)", each converted to MS932. A `qualifier` (UTF-8, without
// "%") follows the start and end texts and "が成功" and "が失敗".
OperationTexts operationTexts(const std::string& start, const std::string& end,
                              const std::string& name,
                              const std::string& qualifier = std::string());

// What the reply to one request of an operation said: whether its status is "ok" and, when it
// is not, the text the failure line quotes.
struct ReplyStatus {
    bool ok = false;
    std::string said;
};

// How one request of an operation ended: the reply's status "ok", another status, or a
// failure of the network or XML library.
enum class CallOutcome { SUCCEEDED, REFUSED, FAILED };

// Whether a failure line also raises (OperationLogger::failure).
constexpr bool RAISE = true;
constexpr bool LOG_ONLY = false;

// Made as a local object first thing in an operation: writes the start line at once and the
// end line, with the time the operation took as its texts say, when the operation's scope is
// left by return (and by exception, unless its texts say otherwise). Every line begins
// "USERSID[<users-row id>] " (-1 for a user without a users row) and goes through the logger
// with an empty detail and code 0. Neither copied nor assigned.
class OperationLogger {
  public:
    // The local time that Elapsed::MILLISECONDS is measured on; replaceable for tests.
    using Clock = std::function<boost::posix_time::ptime()>;

    // Writes the start text at debug level.
    OperationLogger(int32_t usersId, OperationTexts texts);
    // Writes the end text and the elapsed time at debug level.
    virtual ~OperationLogger();
    OperationLogger(const OperationLogger&) = delete;
    OperationLogger& operator=(const OperationLogger&) = delete;

    // Writes `text` at debug level.
    void success(const std::string& text);
    // Writes `text` at error level; with `raise`, then throws Qmsy::Exception (code 0) whose
    // message is the line written.
    void failure(const std::string& text, bool raise);
    // failure with the library-failure text filled with `e`'s text and code.
    void libraryFailure(const Poco::Exception& e, bool raise);

    // One request of the operation: `exchange` sends it, reads its reply and tells what the
    // reply said. SUCCEEDED for the status "ok"; else the failure text filled with what the
    // reply said goes to failure with `raise` (REFUSED). A failure of the network or XML library
    // (Poco::Exception) inside `exchange` goes to libraryFailure with `raise` (FAILED). Every
    // other exception passes.
    CallOutcome call(const std::function<ReplyStatus()>& exchange, bool raise);
    // call, then the success text when it succeeded.
    CallOutcome callReported(const std::function<ReplyStatus()>& exchange, bool raise);

    // "USERSID[<users-row id>] ".
    const std::string& prefix() const { return prefix_; }
    const OperationTexts& texts() const { return texts_; }

    // Replaces the clock process-wide; an empty function restores the system's local time.
    static void setClockForTesting(Clock clock);

  private:
    std::string prefix_;
    OperationTexts texts_;
    boost::posix_time::ptime startTime_;
    Stopwatch stopwatch_;
    int uncaughtAtStart_;
};

}  // namespace Qmsy::Outbound
