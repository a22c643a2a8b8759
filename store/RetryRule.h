// How long a statement waits for a lock held by another program on the same database file.
#pragma once

#include <cstdint>
#include <functional>

#include "store/SqliteException.h"

namespace sqlitepp {

// The one retry rule of the data layer: an attempt that fails with SQLITE_BUSY or
// SQLITE_LOCKED (extended codes included) is made again after a pause, up to a maximum
// number of retries; any other failure reaches the caller at once. Process-wide, so that
// tests can replace the pause and the count (defaults: one second, 601 retries).
class RetryRule {
  public:
    // Called before retry number `retry` (1 for the first retry).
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
    // After the last retry the exception passes to the caller; other exceptions pass at once.
    template <class Attempt>
    static auto run(Attempt&& attempt) -> decltype(attempt()) {
        for (int32_t retries = 0;; ++retries) {
            try {
                return attempt();
            } catch (const QueryException& e) {
                if (!isRetryable(e.code()) || retries >= maxRetries()) {
                    reportFailure(e, retries);
                    throw;
                }
            }
            pause(retries + 1);
        }
    }

  private:
    static void pause(int32_t retry);
    static void reportFailure(const QueryException& e, int32_t retries) noexcept;
};

}  // namespace sqlitepp
