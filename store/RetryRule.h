// How long a statement waits for a lock held by another program on the same database file.
#pragma once

#include <cstdint>
#include <functional>

#include "store/SqliteException.h"

namespace sqlitepp {

// The one retry rule of the data layer: an attempt that fails with SQLITE_BUSY or
// SQLITE_LOCKED (extended codes included) is made again after a pause, up to a maximum
// number of retries; any other failure reaches the caller at once. Once the web server has
// asked the process to end (Termination), no pause is begun and a pause under way ends: the
// failure reaches the caller, so the request unwinds instead of waiting out the retries.
// Process-wide, so that tests can replace the pause and the count (defaults: one second, 601
// retries).
class RetryRule {
  public:
    // Called before retry number `retry` (1 for the first retry), unless the end of the
    // process is requested already.
    using Sleeper = std::function<void(int32_t retry)>;

    static constexpr int32_t DEFAULT_MAX_RETRIES = 601;

    // True for the result codes that can clear by waiting.
    static bool isRetryable(int code) noexcept;

    static int32_t maxRetries();
    // Replaces the count and the pause; an empty sleeper restores the one-second pause.
    static void configure(int32_t maxRetries, Sleeper sleeper);
    // Restores the defaults.
    static void reset();

    // Runs `attempt` until it returns, retrying a QueryException whose code is retryable.
    // After the last retry, or when the end of the process is requested, the exception passes
    // to the caller; other exceptions pass at once.
    template <class Attempt>
    static auto run(Attempt&& attempt) -> decltype(attempt()) {
        for (int32_t retries = 0;; ++retries) {
            try {
                return attempt();
            } catch (const QueryException& e) {
                if (!isRetryable(e.code()) || retries >= maxRetries() || !pause(retries + 1)) {
                    reportFailure(e, retries);
                    throw;
                }
            }
        }
    }

  private:
    // False, without the whole pause, when the end of the process is requested.
    static bool pause(int32_t retry);
    static void reportFailure(const QueryException& e, int32_t retries) noexcept;
};

}  // namespace sqlitepp
