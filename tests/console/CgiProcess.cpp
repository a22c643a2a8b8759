#include "tests/console/CgiProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace QmsyTest {

namespace {

// The environment of the child: the given variables, PATH and the sanitizers' settings.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& env) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        for (const char* prefix : {"ASAN_", "UBSAN_", "LSAN_", "PATH="}) {
            if (text.rfind(prefix, 0) == 0) {
                entries.push_back(text);
            }
        }
    }
    for (const auto& [name, value] : env) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

CgiResult spawn(const std::string& binary, const std::string& argv0,
                const std::map<std::string, std::string>& env, const std::string* input,
                int seconds) {
    TempDir io;
    const std::string inPath = io.write("stdin", input ? *input : "");
    const std::string outPath = io.file("stdout");
    const std::string errPath = io.file("stderr");

    int silent[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    } else {
        if (pipe(silent) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_adddup2(&actions, silent[0], 0);
        posix_spawn_file_actions_addclose(&actions, silent[0]);
        posix_spawn_file_actions_addclose(&actions, silent[1]);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    std::vector<std::string> args = {argv0};
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> envTexts = childEnvironment(env);
    std::vector<char*> envp = pointers(envTexts);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (silent[0] >= 0) {
        close(silent[0]);
    }
    if (spawned != 0) {
        if (silent[1] >= 0) {
            close(silent[1]);
        }
        throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(spawned));
    }

    CgiResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (silent[1] >= 0) {
        close(silent[1]);
    }
    result.status = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = TempDir::read(outPath);
    result.err = TempDir::read(errPath);
    return result;
}

}  // namespace

std::string consoleBinary() {
    return QMSY_CONSOLE_BINARY;
}

CgiResult runCgi(const std::string& argv0, const std::map<std::string, std::string>& env,
                 const std::string& input, const std::string& binary) {
    return spawn(binary, argv0, env, &input, 120);
}

CgiResult runCgiWithSilentInput(const std::string& argv0,
                                const std::map<std::string, std::string>& env, int seconds) {
    return spawn(consoleBinary(), argv0, env, nullptr, seconds);
}

std::string runTool(const std::vector<std::string>& argv) {
    PipedChild child = startPipedChild(argv);
    close(child.input);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << ": " << output;
    return output;
}

}  // namespace QmsyTest
