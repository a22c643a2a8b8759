#include "runtime/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace Qmsy::Termination {

namespace {

volatile sig_atomic_t endRequested = 0;
// The pipe through which the handler wakes a wait; -1 before install. The write end is read
// by the handler, so it is set before the handler is installed.
volatile sig_atomic_t wakeRead = -1;
volatile sig_atomic_t wakeWrite = -1;

// Whether the handler of `signal` is now `handler`.
bool setAction(int signal, void (*handler)(int)) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and writes of code that knows nothing of the signal go on as before.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signal, &action, nullptr) == 0;
}

// The handler's work; async-signal-safe calls only.
void noteRequest() noexcept {
    const int saved = errno;
    endRequested = 1;
    // The server no longer reads the answer it gave up on: writing it must not end the process.
    setAction(SIGPIPE, SIG_IGN);
    if (wakeWrite >= 0) {
        const char byte = 1;
        const ssize_t written = ::write(wakeWrite, &byte, 1);
        static_cast<void>(written);  // A full pipe already wakes every wait.
    }
    errno = saved;
}

void onTerminate(int) {
    noteRequest();
}

void sleepFor(std::chrono::steady_clock::duration time) noexcept {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    timespec left{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::nanoseconds(time - seconds).count())};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR && !endRequested) {
    }
}

void closePipe() noexcept {
    if (wakeRead >= 0) {
        ::close(wakeRead);
    }
    if (wakeWrite >= 0) {
        ::close(wakeWrite);
    }
    wakeRead = -1;
    wakeWrite = -1;
}

}  // namespace

bool install() noexcept {
    if (wakeWrite >= 0) {
        return true;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    if (!setAction(SIGTERM, &onTerminate)) {
        closePipe();
        return false;
    }
    return true;
}

bool requested() noexcept {
    return endRequested != 0;
}

bool waitFor(int32_t milliseconds) noexcept {
    if (requested()) {
        return false;
    }
    if (milliseconds <= 0) {
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero()) {
            return !requested();
        }
        if (wakeRead < 0) {
            sleepFor(left);
            continue;
        }
        pollfd wake{wakeRead, POLLIN, 0};
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (::poll(&wake, 1, static_cast<int>(timeout)) < 0 && errno != EINTR) {
            sleepFor(left);
        }
        if (requested()) {
            return false;
        }
    }
}

void requestForTesting() noexcept {
    noteRequest();
}

void resetForTesting() noexcept {
    setAction(SIGTERM, SIG_DFL);
    setAction(SIGPIPE, SIG_DFL);
    closePipe();
    endRequested = 0;
}

}  // namespace Qmsy::Termination
