/*
 * Holds the process-wide retry count and pause used by the RetryRule template. It also decides
 * which SQLite codes are retried, how a pause ends early once termination is requested, and how a
 * final failure is logged.
 */
#include "store/RetryRule.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "runtime/Logger.h"
#include "runtime/Termination.h"

namespace sqlitepp {

namespace {

constexpr int32_t PAUSE_MILLISECONDS = 1000;

struct Settings {
    int32_t maxRetries = RetryRule::DEFAULT_MAX_RETRIES;
    RetryRule::Sleeper sleeper;
};

Settings& settings() {
    static Settings instance;
    return instance;
}

}  // namespace

bool RetryRule::isRetryable(int code) noexcept {
    // The low byte is the primary result code, so extended busy and locked codes map to their
    // primary code.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int32_t RetryRule::maxRetries() {
    return settings().maxRetries;
}

void RetryRule::configure(int32_t maxRetries, Sleeper sleeper) {
    settings().maxRetries = maxRetries;
    settings().sleeper = std::move(sleeper);
}

void RetryRule::reset() {
    configure(DEFAULT_MAX_RETRIES, Sleeper());
}

bool RetryRule::pause(int32_t retry) {
    if (Qmsy::Termination::requested()) {
        return false;
    }
    Qmsy::Logger::debug("RetryRule: database busy, retry " + std::to_string(retry));
    if (settings().sleeper) {
        settings().sleeper(retry);
    } else {
        Qmsy::Termination::waitFor(PAUSE_MILLISECONDS);
    }
    // Checked again after the wait, since termination may be requested during it.
    return !Qmsy::Termination::requested();
}

void RetryRule::reportFailure(const QueryException& e, int32_t retries) noexcept {
    // The detail stays empty when no retry was made and no end is requested, as with a maximum of
    // 0 retries.
    const char* detail = "";
    if (Qmsy::Termination::requested()) {
        detail = "the process is asked to end: no more retries";
    } else if (retries > 0) {
        detail = "still failing after the last retry";
    }
    Qmsy::Logger::error(e.what(), detail, e.code());
}

}  // namespace sqlitepp
