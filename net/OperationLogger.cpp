/*
 * Logs one operation from start to end under a "USERSID[n] " prefix. Construction logs the start
 * text. call and callReported run an exchange and log a refusal or library failure at error level,
 * throwing when asked. The destructor logs the end text with the elapsed time, except while an
 * exception unwinds and endOnException is off. The clock can be replaced for tests.
 */
#include "net/OperationLogger.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdio>
#include <exception>
#include <utility>

#include "net/LogLine.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::Outbound {

namespace {

// An empty function here means now() reads the local wall clock.
OperationLogger::Clock& replacedClock() {
    static OperationLogger::Clock instance;
    return instance;
}

boost::posix_time::ptime now() {
    if (replacedClock()) {
        return replacedClock()();
    }
    return boost::posix_time::microsec_clock::local_time();
}

std::string quoted(const Poco::Exception& e, ExceptionText text) {
    // SHORT_DISPLAY_TEXT, and any value not listed, falls through to the shortened display text
    // after the switch.
    switch (text) {
        case ExceptionText::MESSAGE:
            return e.message();
        case ExceptionText::DISPLAY_TEXT:
            return e.displayText();
        case ExceptionText::SHORT_MESSAGE:
            return Logger::shorten(e.message());
        case ExceptionText::SHORT_MESSAGE_OR_NAME:
            // An empty message would log nothing, so the display text, which carries the class
            // name, is used instead.
            return Logger::shorten(e.message().empty() ? e.displayText() : e.message());
        case ExceptionText::SHORT_DISPLAY_TEXT:
            break;
    }
    return Logger::shorten(e.displayText());
}

}  // namespace

OperationTexts operationTexts(const std::string& start, const std::string& end,
                              const std::string& name, const std::string& qualifier) {
    OperationTexts texts;
    // Converts the texts to MS932 once here. The failure texts keep %s and %d directives that
    // formatLine fills later: the quoted message and, for libraryFailure, the exception's code.
    texts.start = toMs932(start + qualifier);
    texts.end = toMs932(end + qualifier);
    texts.success = toMs932(name + "が成功" + qualifier);
    texts.failure = toMs932(name + "が失敗" + qualifier + "\n%s");
    texts.libraryFailure = toMs932(name + "が失敗" + qualifier + "\n%s(%d)");
    return texts;
}

OperationLogger::OperationLogger(int32_t usersId, OperationTexts texts)
    : prefix_("USERSID[" + std::to_string(usersId) + "] "),
      texts_(std::move(texts)),
      startTime_(now()),
      uncaughtAtStart_(std::uncaught_exceptions()) {
    Logger::debug(prefix_ + texts_.start);
}

OperationLogger::~OperationLogger() {
    // Compares the count of uncaught exceptions with the count at construction. A higher count
    // means an exception began unwinding since then, so a scope left by a throw logs no end line
    // unless endOnException asks for it.
    if (!texts_.endOnException && std::uncaught_exceptions() > uncaughtAtStart_) {
        return;
    }
    std::string elapsed;
    if (texts_.elapsed == Elapsed::WHOLE_MILLISECONDS) {
        elapsed = " (" + stopwatch_.millisText() + " msec)";
    } else if (texts_.elapsed == Elapsed::MILLISECONDS) {
        const boost::posix_time::time_duration taken = now() - startTime_;
        char milliseconds[64];
        // A span of 1500 microseconds gives " (1.500000 msec)", since %f prints six decimals.
        std::snprintf(milliseconds, sizeof milliseconds, " (%f msec)",
                      static_cast<double>(taken.total_microseconds()) / 1000.0);
        elapsed = milliseconds;
    }
    Logger::debug(prefix_ + texts_.end + elapsed);
}

void OperationLogger::success(const std::string& text) {
    Logger::debug(prefix_ + text);
}

void OperationLogger::failure(const std::string& text, bool raise) {
    const std::string line = prefix_ + text;
    Logger::error(line);
    if (raise) {
        throw Qmsy::Exception(line, 0);
    }
}

void OperationLogger::libraryFailure(const Poco::Exception& e, bool raise) {
    failure(formatLine(texts_.libraryFailure, quoted(e, texts_.exceptionText), e.code()), raise);
}

CallOutcome OperationLogger::call(const std::function<ReplyStatus()>& exchange, bool raise) {
    try {
        const ReplyStatus status = exchange();
        if (status.ok) {
            return CallOutcome::SUCCEEDED;
        }
        // A status that is not ok logs the text the peer gave and counts as REFUSED. Only a
        // Poco::Exception from the exchange leads to FAILED.
        failure(formatLine(texts_.failure, status.said), raise);
        return CallOutcome::REFUSED;
    } catch (const Poco::Exception& e) {
        libraryFailure(e, raise);
    }
    return CallOutcome::FAILED;
}

CallOutcome OperationLogger::callReported(const std::function<ReplyStatus()>& exchange,
                                          bool raise) {
    const CallOutcome outcome = call(exchange, raise);
    if (outcome == CallOutcome::SUCCEEDED) {
        success(texts_.success);
    }
    return outcome;
}

void OperationLogger::setClockForTesting(Clock clock) {
    replacedClock() = std::move(clock);
}

}  // namespace Qmsy::Outbound
