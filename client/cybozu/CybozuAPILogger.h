// The log frame of one operation of the Cybozu client: start, outcome and end lines.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <functional>
#include <string>

#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::API {

// Made as a local object first thing in an operation: writes the start line at once and the
// end line, with the milliseconds the operation took, when the operation's scope is left by
// return or by exception. Every line begins "USERSID[<users-row id>] " (-1 for a user without
// a users row), goes through the logger with an empty detail and code 0, and carries the
// operation's texts as given (MS932, already filled in). Neither copied nor assigned.
class CybozuAPILogger {
  public:
    // The local time the elapsed time is measured on; replaceable for tests.
    using Clock = std::function<boost::posix_time::ptime()>;

    // Writes `startText` at debug level.
    CybozuAPILogger(const Qmsy::Entity::HvTUser& user, const std::string& startText,
                    const std::string& endText);
    // Writes the end text and " (<milliseconds with six decimals> msec)" at debug level.
    virtual ~CybozuAPILogger();
    CybozuAPILogger(const CybozuAPILogger&) = delete;
    CybozuAPILogger& operator=(const CybozuAPILogger&) = delete;

    // Writes `text` at debug level.
    void success(const std::string& text);
    // Writes `text` at error level; with `raise`, then throws Qmsy::Exception (code 0) whose
    // message is the line written.
    void failure(const std::string& text, bool raise);

    // "USERSID[<users-row id>] ".
    const std::string& prefix() const { return prefix_; }

    // Replaces the clock process-wide; an empty function restores the system's local time.
    static void setClockForTesting(Clock clock);

  private:
    std::string prefix_;
    std::string endText_;
    boost::posix_time::ptime startTime_;
};

}  // namespace Qmsy::API
