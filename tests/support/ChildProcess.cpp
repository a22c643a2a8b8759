/*
 * Starts other programs for the tests in two ways. runChild runs a program to its end: its
 * standard input comes from a file or from a pipe that stays silent, and its output and errors go
 * to files in a temporary directory that are read back once it ends. PipedChild keeps a program
 * running with pipes to its input and output and ends it in finish(). Both go through spawn, which
 * builds argv and the optional environment before fork, so the child only calls dup2, chdir, exec
 * and _exit. Descriptors made here are close-on-exec, and the copies dup2 makes lose that flag, so
 * only the standard streams pass on.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"

// The test's own environment: filtered in environmentOf, or passed on whole when no environment is
// given.
extern char** environ;

namespace QmsyTest {

namespace {

// The environment a child asks for: the given variables, PATH and the sanitizers' settings.
std::vector<std::string> environmentOf(const std::map<std::string, std::string>& variables) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry is kept only when it starts with one of these prefixes: "ASAN_OPTIONS=..." and
        // "PATH=/usr/bin" are kept, "HOME=..." is not.
        for (const char* prefix : {"ASAN_", "UBSAN_", "LSAN_", "PATH="}) {
            if (text.rfind(prefix, 0) == 0) {
                entries.push_back(text);
            }
        }
    }
    for (const auto& [name, value] : variables) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into the strings of `texts`, which must stay alive and unchanged until exec.
// The trailing nullptr ends the array as execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// The descriptors a child gets as its standard input, output and error (-1: the test's own).
struct Streams {
    int input = -1;
    int output = -1;
    int errors = -1;
};

// Forks and executes; in the child only async-signal-safe calls run. The test's own
// descriptors are opened close-on-exec, so the program gets none but its three.
pid_t spawn(const std::string& program, std::vector<std::string> argv,
            const std::optional<std::map<std::string, std::string>>& environment,
            const std::string& workingDirectory, const Streams& streams) {
    // argv is taken by value, so the strings these pointers reach live in this frame through the
    // fork.
    std::vector<char*> args = pointers(argv);
    std::vector<std::string> envTexts;
    std::vector<char*> envp;
    // The environment is built before fork, because allocating memory in the child is not
    // async-signal-safe.
    if (environment) {
        envTexts = environmentOf(*environment);
        envp = pointers(envTexts);
    }
    const std::string file = program.empty() ? argv.front() : program;
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (streams.input >= 0) {
            // dup2's copy does not carry close-on-exec, so the pipe or file survives the exec as
            // the standard stream.
            dup2(streams.input, STDIN_FILENO);
        }
        if (streams.output >= 0) {
            dup2(streams.output, STDOUT_FILENO);
        }
        if (streams.errors >= 0) {
            dup2(streams.errors, STDERR_FILENO);
        }
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            // 127 is the same status a failed exec gives, so the caller sees one status for "could
            // not start".
            _exit(127);
        }
        char** variables = environment ? envp.data() : environ;
        // A name with a slash is executed as it stands; otherwise execvpe looks it up on PATH.
        if (file.find('/') != std::string::npos) {
            execve(file.c_str(), args.data(), variables);
        } else {
            execvpe(file.c_str(), args.data(), variables);
        }
        _exit(127);
    }
    return pid;
}

int exitStatusOf(int status) {
    // A program ended by a signal has no exit code and yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int openFile(const std::string& path, int flags) {
    // Close-on-exec keeps this descriptor out of other children; the mode 0600 matters only when
    // O_CREAT makes the file.
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    return fd;
}

}  // namespace

ChildResult runChild(const ChildSpec& child) {
    const TempDir io;
    const std::string outPath = io.file("stdout");
    const std::string errPath = io.file("stderr");
    int silent[2] = {-1, -1};
    Streams streams;
    if (child.silentInput) {
        // The write end silent[1] stays open in the parent until the child has ended, so the
        // child's reads block instead of meeting the end of input.
        if (pipe2(silent, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        streams.input = silent[0];
    } else {
        // The input bytes are written to a file first, and that file is opened as standard input.
        streams.input = openFile(io.write("stdin", child.input), O_RDONLY);
    }
    streams.output = openFile(outPath, O_WRONLY | O_CREAT | O_TRUNC);
    streams.errors = openFile(errPath, O_WRONLY | O_CREAT | O_TRUNC);

    pid_t pid = -1;
    try {
        pid = spawn(child.program, child.argv, child.environment, child.workingDirectory, streams);
    } catch (...) {
        // On a failed start every descriptor opened so far is closed, including the silent pipe's
        // write end, before rethrowing.
        for (const int fd : {streams.input, streams.output, streams.errors, silent[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        throw;
    }
    // The child holds its own copies now; the parent's must close, or the files and pipe stay open
    // in the parent.
    close(streams.input);
    close(streams.output);
    close(streams.errors);

    ChildResult result;
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(child.timeoutSeconds);
    for (;;) {
        // The program is polled every 2 ms without blocking. A waitpid error other than EINTR (for
        // instance, no such child) also ends the loop.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // After SIGKILL a blocking wait reaps the process, retried on EINTR, so no zombie is
            // left.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Closed only now: during the whole run the pipe never delivered a byte and never closed.
    if (silent[1] >= 0) {
        close(silent[1]);
    }
    // A time-out gives -1 whatever status the kill produced.
    result.status = result.timedOut ? -1 : exitStatusOf(status);
    result.output = TempDir::read(outPath);
    result.errors = TempDir::read(errPath);
    return result;
}

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input) {
    ChildSpec child;
    child.argv = argv;
    child.input = input;
    return runChild(child);
}

PipedChild::PipedChild(const std::vector<std::string>& argv, const std::string& errorLog,
                       bool terminate)
    : terminate_(terminate) {
    // toChild carries the test's writes to the program's standard input; fromChild carries the
    // program's output back.
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        // The first pipe is closed when the second cannot be made.
        close(toChild[0]);
        close(toChild[1]);
        throw std::runtime_error("pipe failed");
    }
    Streams streams{toChild[0], fromChild[1], -1};
    if (!errorLog.empty()) {
        // If this open fails, streams.errors stays -1 and the program writes its errors to the
        // test's own standard error.
        streams.errors = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    try {
        pid_ = spawn(std::string(), argv, std::nullopt, std::string(), streams);
    } catch (...) {
        for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], streams.errors}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        throw;
    }
    // Dropping the parent's copies of the child's ends lets readLine and readUntil see the end of
    // output once the program exits.
    close(toChild[0]);
    close(fromChild[1]);
    if (streams.errors >= 0) {
        close(streams.errors);
    }
    input_ = toChild[1];
    output_ = fromChild[0];
}

PipedChild::~PipedChild() {
    finish();
}

bool PipedChild::write(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // A partial write moves on by what was written; EINTR retries, and an error or a zero
        // count gives false.
        const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string PipedChild::readLine() {
    std::string line;
    char c = 0;
    // Reading one byte at a time leaves everything after the line break in the pipe for the next
    // call. A read that fails or finds the end returns the line read so far.
    while (read(output_, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

bool PipedChild::readUntil(const std::string& marker, std::string& received) {
    char c = 0;
    // The marker is checked before each read, so text already holding it returns true without
    // reading. `received` keeps what came in earlier calls.
    while (received.find(marker) == std::string::npos) {
        const ssize_t n = ::read(output_, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n != 1) {
            return false;
        }
        received += c;
    }
    return true;
}

int PipedChild::finish() {
    // Already finished or never started: nothing to end. This makes the destructor's call after an
    // explicit finish() harmless.
    if (pid_ <= 0) {
        return -1;
    }
    if (terminate_) {
        kill(pid_, SIGTERM);
    }
    // Closing input_ gives the program the end of its input, which ends a shell the test fed.
    close(input_);
    close(output_);
    int status = 0;
    bool ended = false;
    // 1000 polls 2 ms apart give the program about two seconds to end before SIGKILL.
    for (int i = 0; i < 1000 && !ended; ++i) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        ended = done == pid_ || (done < 0 && errno != EINTR);
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!ended) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Reset so that a later call returns -1 at once.
    pid_ = -1;
    return exitStatusOf(status);
}

}  // namespace QmsyTest
