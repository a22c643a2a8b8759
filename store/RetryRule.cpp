#include "store/RetryRule.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "runtime/Logger.h"

namespace sqlitepp {

namespace {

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

void RetryRule::pause(int32_t retry) {
    Logger::debug("RetryRule: database busy, retry " + std::to_string(retry));
    if (settings().sleeper) {
        settings().sleeper(retry);
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

void RetryRule::reportFailure(const QueryException& e, int32_t retries) noexcept {
    Logger::error(e.what(), retries > 0 ? "still failing after the last retry" : "", e.code());
}

}  // namespace sqlitepp
