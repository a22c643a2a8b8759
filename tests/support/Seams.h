// Guards of the process-wide seams the tests replace: the logger, the store's clock, its
// retry rule, the clients' pause and the request to end the process. Each guard puts its seam back
// when it ends, also when an assertion ends a test early; a fixture holds the guards it needs as
// members, so every subsystem's tests restore them the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "net/Pause.h"
#include "runtime/Logger.h"
#include "runtime/Termination.h"
#include "store/Clock.h"
#include "store/RetryRule.h"

namespace QmsyTest {

// The logger: unconfigured from construction on and again at the end.
class ScopedLogger {
  public:
    ScopedLogger() { Qmsy::Logger::resetForTesting(); }
    ~ScopedLogger() { Qmsy::Logger::resetForTesting(); }
    ScopedLogger(const ScopedLogger&) = delete;
    ScopedLogger& operator=(const ScopedLogger&) = delete;

    // Logger::configure: the INI file's keys are read while no valid level is configured;
    // the log directory and the line tag are set on every call.
    void configure(const std::string& iniPath, const std::string& tag) {
        Qmsy::Logger::configure(iniPath, tag);
    }
};

// The store's clock: the system clock until the test sets another, and again at the end.
class ScopedClock {
  public:
    ScopedClock() = default;
    ~ScopedClock() { Qmsy::DB::Clock::setSource({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    // Milliseconds since the epoch from `source` on every reading.
    void set(std::function<int64_t()> source) { Qmsy::DB::Clock::setSource(std::move(source)); }
    void setMillis(int64_t millis) {
        set([millis] { return millis; });
    }
    // Fixed at "YYYY-MM-DD HH:MM[:SS]" in UTC, or in the local time zone.
    void setUtc(const std::string& text) { setMillis(millisOf(text, true)); }
    void setLocal(const std::string& text) { setMillis(millisOf(text, false)); }

  private:
    static int64_t millisOf(const std::string& text, bool utc) {
        std::tm fields{};
        if (sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                   &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) < 5) {
            throw std::invalid_argument(text);
        }
        fields.tm_year -= 1900;
        fields.tm_mon -= 1;
        fields.tm_isdst = -1;
        return static_cast<int64_t>(utc ? timegm(&fields) : std::mktime(&fields)) * 1000;
    }
};

// The store's retry rule: its pauses counted instead of slept (`onPause`, when set, runs at
// each with the retry's number), and the rule's defaults again at the end.
class ScopedRetryRule {
  public:
    ScopedRetryRule() { configure(sqlitepp::RetryRule::DEFAULT_MAX_RETRIES); }
    ~ScopedRetryRule() { sqlitepp::RetryRule::reset(); }
    ScopedRetryRule(const ScopedRetryRule&) = delete;
    ScopedRetryRule& operator=(const ScopedRetryRule&) = delete;

    // Replaces the number of retries; pauses are still counted.
    void configure(int32_t maxRetries) {
        sqlitepp::RetryRule::configure(maxRetries, [this](int32_t retry) {
            ++pauses_;
            if (onPause_) {
                onPause_(retry);
            }
        });
    }
    void onPause(std::function<void(int32_t retry)> action) { onPause_ = std::move(action); }
    // The pauses counted since the start or the last resetPauses.
    int32_t pauses() const { return pauses_; }
    void resetPauses() { pauses_ = 0; }

  private:
    int32_t pauses_ = 0;
    std::function<void(int32_t)> onPause_;
};

// The clients' pause between sending and reading (Outbound::pause): recorded instead of slept,
// and sleeping again at the end.
class ScopedPauses {
  public:
    ScopedPauses() {
        Qmsy::Outbound::setSleeperForTesting(
            [this](int32_t milliseconds) { pauses_.push_back(milliseconds); });
    }
    ~ScopedPauses() { Qmsy::Outbound::setSleeperForTesting({}); }
    ScopedPauses(const ScopedPauses&) = delete;
    ScopedPauses& operator=(const ScopedPauses&) = delete;

    // The pauses asked for since the last call, in milliseconds.
    std::vector<int32_t> take() {
        std::vector<int32_t> taken;
        taken.swap(pauses_);
        return taken;
    }

  private:
    std::vector<int32_t> pauses_;
};

// The request to end the process (Termination): none, with SIGTERM and SIGPIPE at their
// default actions, from construction on and again at the end.
class ScopedTermination {
  public:
    ScopedTermination() { Qmsy::Termination::resetForTesting(); }
    ~ScopedTermination() { Qmsy::Termination::resetForTesting(); }
    ScopedTermination(const ScopedTermination&) = delete;
    ScopedTermination& operator=(const ScopedTermination&) = delete;
};

}  // namespace QmsyTest
