#include "client/tamber/detail/CgiProcess.h"

#include <Poco/Exception.h>
#include <Poco/Pipe.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "net/ReplyReader.h"
#include "runtime/Termination.h"

extern char** environ;

namespace Qmsy::API::detail {

namespace {

constexpr size_t CHUNK = 65536;
constexpr long REAP_PAUSE_MILLIS = 1;
// The longest single wait for the pipes, so that a request to end the process is seen soon.
constexpr int POLL_SLICE_MILLIS = 200;

// Keeps SIGPIPE blocked on this thread, so that writing into a pipe the child has closed
// fails with EPIPE instead of ending the process; a SIGPIPE raised meanwhile is taken off
// the thread before the old mask returns.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipeOnly_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  private:
    sigset_t pipeOnly_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// The end of the time the program is given; none for a time-out of 0 or less.
class Deadline {
  public:
    explicit Deadline(const Poco::Timespan& timeout)
        : bounded_(timeout.totalMicroseconds() > 0),
          end_(Poco::Timestamp() + timeout.totalMicroseconds()) {}

    // Milliseconds left, at least 0; -1 (wait without end) when unbounded.
    int millisLeft() const {
        if (!bounded_) {
            return -1;
        }
        const Poco::Timestamp::TimeDiff left = end_ - Poco::Timestamp();
        return left <= 0 ? 0
                         : static_cast<int>(std::min<Poco::Timestamp::TimeDiff>(
                               (left + 999) / 1000, std::numeric_limits<int>::max()));
    }

  private:
    bool bounded_;
    Poco::Timestamp end_;
};

// Ends the child when it is still running and collects it.
class Child {
  public:
    explicit Child(Poco::ProcessHandle handle) : handle_(std::move(handle)) {}
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child has ended, `deadline` has passed or the end of the process is
    // requested; then kills it if needed.
    void collect(const Deadline& deadline) {
        while (!done_ && deadline.millisLeft() != 0 && !Termination::requested()) {
            done_ = Poco::Process::tryWait(handle_) != -1;
            if (!done_) {
                Poco::Thread::sleep(REAP_PAUSE_MILLIS);
            }
        }
        stop();
    }

  private:
    void stop() noexcept {
        if (done_) {
            return;
        }
        done_ = true;
        try {
            if (Poco::Process::tryWait(handle_) == -1) {
                Poco::Process::kill(handle_);
                Poco::Process::wait(handle_);
            }
        } catch (const Poco::Exception&) {
            // Already collected, or gone: nothing is left to wait for.
        }
    }

    Poco::ProcessHandle handle_;
    bool done_ = false;
};

// True for the variables of the request the console itself answers: its content type, the
// user the web server authenticated, and the browser's headers. The program gets none of
// them; HTTP_COOKIE is set for its own request.
bool isConsoleRequestVariable(const std::string& name) {
    return name == "CONTENT_TYPE" || name == "REMOTE_USER" || name.compare(0, 5, "HTTP_") == 0;
}

// Takes the console's request variables out of the process's environment for its lifetime
// (while the program is started) and puts them back at the end.
class WithoutConsoleRequest {
  public:
    WithoutConsoleRequest() {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::string::size_type equals = text.find('=');
            if (equals != std::string::npos && isConsoleRequestVariable(text.substr(0, equals))) {
                removed_.emplace_back(text.substr(0, equals), text.substr(equals + 1));
            }
        }
        for (const auto& variable : removed_) {
            ::unsetenv(variable.first.c_str());
        }
    }
    ~WithoutConsoleRequest() {
        for (const auto& variable : removed_) {
            ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    WithoutConsoleRequest(const WithoutConsoleRequest&) = delete;
    WithoutConsoleRequest& operator=(const WithoutConsoleRequest&) = delete;

  private:
    std::vector<std::pair<std::string, std::string>> removed_;
};

// Reads what is there from `pipe`; closes its read end at the end of the stream.
void drain(Poco::Pipe& pipe, std::string& target) {
    char buffer[CHUNK];
    const ssize_t n = ::read(pipe.readHandle(), buffer, sizeof buffer);
    if (n > 0) {
        target.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        pipe.close(Poco::Pipe::CLOSE_READ);
    }
}

}  // namespace

CgiOutput runCgi(const std::string& path, const std::map<std::string, std::string>& environment,
                 const std::string& input, const Poco::Timespan& timeout) {
    const Deadline deadline(timeout);
    std::unique_ptr<Poco::Pipe> pipes[3];
    try {
        for (auto& pipe : pipes) {
            pipe = std::make_unique<Poco::Pipe>();
        }
    } catch (const Poco::FileException& e) {
        throw Poco::SystemException("cannot create a pipe", e.displayText());
    }
    Poco::Pipe& in = *pipes[0];
    Poco::Pipe& out = *pipes[1];
    Poco::Pipe& err = *pipes[2];
    // A name without a directory is never looked for along PATH.
    const std::string program = path.find('/') == std::string::npos ? "./" + path : path;
    Child child([&] {
        const WithoutConsoleRequest withoutRequest;
        return Poco::Process::launch(program, Poco::Process::Args(), &in, &out, &err,
                                     Poco::Process::Env(environment.begin(), environment.end()));
    }());
    const SigpipeBlock sigpipe;

    if (input.empty()) {
        in.close(Poco::Pipe::CLOSE_WRITE);
    } else if (::fcntl(in.writeHandle(), F_SETFL,
                       ::fcntl(in.writeHandle(), F_GETFL) | O_NONBLOCK) != 0) {
        throw Poco::SystemException("cannot set up the pipe to " + path, std::strerror(errno));
    }

    CgiOutput result;
    size_t written = 0;
    while (out.readHandle() != -1 || err.readHandle() != -1) {
        pollfd fds[3];
        nfds_t count = 0;
        for (const int fd : {out.readHandle(), err.readHandle()}) {
            if (fd != -1) {
                fds[count++] = pollfd{fd, POLLIN, 0};
            }
        }
        if (in.writeHandle() != -1) {
            fds[count++] = pollfd{in.writeHandle(), POLLOUT, 0};
        }
        if (Termination::requested()) {
            throw Poco::TimeoutException("no answer from " + path +
                                         " before the process was asked to end");
        }
        const int left = deadline.millisLeft();
        const int slice = left < 0 ? POLL_SLICE_MILLIS : std::min(left, POLL_SLICE_MILLIS);
        const int ready = left == 0 ? 0 : ::poll(fds, count, slice);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            throw Poco::SystemException("cannot wait for " + path, std::strerror(errno));
        }
        if (ready == 0 && deadline.millisLeft() != 0) {
            continue;
        }
        if (ready == 0) {
            throw Poco::TimeoutException("no answer from " + path + " within " +
                                         std::to_string(timeout.totalMilliseconds()) + " ms");
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == out.readHandle()) {
                drain(out, result.output);
                if (result.output.size() > Outbound::MAX_REPLY_BYTES) {
                    throw Poco::DataFormatException(path + " wrote more than " +
                                                    std::to_string(Outbound::MAX_REPLY_BYTES) +
                                                    " bytes");
                }
            } else if (fds[i].fd == err.readHandle()) {
                drain(err, result.errors);
                // Error output is only logged: what lies beyond the cap is read and dropped.
                if (result.errors.size() > Outbound::MAX_REPLY_BYTES) {
                    result.errors.resize(Outbound::MAX_REPLY_BYTES);
                }
            } else {
                const size_t size = std::min(CHUNK, input.size() - written);
                const ssize_t n = ::write(in.writeHandle(), input.data() + written, size);
                if (n > 0) {
                    written += static_cast<size_t>(n);
                }
                // A closed pipe (EPIPE, POLLERR) ends the input early: the program has stopped
                // reading, and what it read is all it gets.
                if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    in.close(Poco::Pipe::CLOSE_WRITE);
                }
            }
        }
    }
    child.collect(deadline);
    return result;
}

}  // namespace Qmsy::API::detail
