/*
 * Enforces one time limit over a whole exchange. A helper thread waits on a condition variable
 * until the deadline, then cuts the watched socket. The exchange's thread may pause, which stops
 * the clock and pushes the deadline later by the pause's length. Destroying the Timer sets the
 * stop flag and joins the thread, so no cut comes after the exchange ends.
 */
#include "net/ExchangeDeadline.h"

#include <Poco/Exception.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "net/Pause.h"
#include "net/detail/SocketWatch.h"

namespace Qmsy::Outbound {

// Cuts the watched connection when the deadline passes, unless stopped first; a pause moves
// the deadline by the time it took.
class ExchangeDeadline::Timer {
  public:
    Timer(detail::SocketWatch& watch, std::chrono::microseconds limit)
        : watch_(watch), deadline_(Clock::now() + limit) {
        sigset_t every;
        sigset_t previous;
        // A new thread inherits its creator's signal mask, so every signal is blocked just while
        // the thread is created and stays blocked in it. The caller's previous mask is restored on
        // both the success and the failure path.
        sigfillset(&every);
        pthread_sigmask(SIG_SETMASK, &every, &previous);
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            throw Poco::SystemException("cannot watch the exchange's deadline", e.what());
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    ~Timer() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void pause(int32_t milliseconds) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            paused_ = true;
        }
        changed_.notify_one();
        const Clock::time_point start = Clock::now();
        Outbound::pause(milliseconds);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Moves the deadline by the pause's real length: with 500 ms left, a 2000 ms pause
            // still leaves 500 ms after it.
            deadline_ += Clock::now() - start;
            paused_ = false;
        }
        changed_.notify_one();
    }

  private:
    using Clock = std::chrono::steady_clock;

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopped_) {
            // While paused the thread waits without a time limit, so the deadline cannot pass
            // during a pause. wait_until wakes at the deadline or on each notify, and spurious
            // wake-ups just go round the loop again.
            if (paused_) {
                changed_.wait(lock);
            } else if (Clock::now() >= deadline_) {
                watch_.cut();
                return;
            } else {
                changed_.wait_until(lock, deadline_);
            }
        }
    }

    detail::SocketWatch& watch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point deadline_;
    bool paused_ = false;
    bool stopped_ = false;
    std::thread thread_;
};

ExchangeDeadline::ExchangeDeadline(detail::SocketWatch& watch, const Poco::Timespan& limit) {
    watch.begin(limit.totalSeconds());
    // For a limit of 0 or less no thread is started, and pause falls back to a plain
    // Outbound::pause.
    if (limit.totalMicroseconds() <= 0) {
        return;
    }
    timer_ = std::make_unique<Timer>(watch, std::chrono::microseconds(limit.totalMicroseconds()));
}

ExchangeDeadline::~ExchangeDeadline() = default;

void ExchangeDeadline::pause(int32_t milliseconds) {
    if (timer_ && milliseconds > 0) {
        timer_->pause(milliseconds);
    } else {
        Outbound::pause(milliseconds);
    }
}

}  // namespace Qmsy::Outbound
