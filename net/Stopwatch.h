// Elapsed time of one operation, for its end line.
#pragma once

#include <chrono>
#include <string>

namespace Qmsy::Outbound {

// Started at construction on a monotonic clock with microsecond resolution or better.
class Stopwatch {
  public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}

    // The whole milliseconds elapsed since construction (truncated), as decimal text.
    std::string millisText() const {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace Qmsy::Outbound
