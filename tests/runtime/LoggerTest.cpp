#include "runtime/Logger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace Logger = Qmsy::Logger;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

class LoggerTest : public ::testing::Test {
  protected:
    // Writes an INI file whose FILE_PATH is log.txt beside it and configures from it.
    std::string configure(const std::string& settings, const std::string& tag = "zezoda.did") {
        const std::string ini = dir_.write("qmsy/bin/qmsy.ini", settings);
        Logger::configure(ini, tag);
        return dir_.file("qmsy/bin/log.txt");
    }

    QmsyTest::TempDir dir_;
    QmsyTest::ScopedLogger logger_;
};

TEST_F(LoggerTest, NothingIsWrittenBeforeConfiguration) {
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    Logger::fatal("lost");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("logger.log")));
    EXPECT_FALSE(Logger::isEnabled(Logger::FATAL));
    std::filesystem::current_path(cwd);
}

TEST_F(LoggerTest, WritesTheFixedLineFormat) {
    const std::string log = configure("LOG_LEVEL=TRACE\nFILE_PATH=log.txt\n");
    Logger::error("disk full");
    Logger::warn("busy", "detail text", 5);
    Logger::info("negative", "", -1);
    Logger::debug(nullptr, "", 0);
    const auto written = lines(QmsyTest::TempDir::read(log));
    ASSERT_EQ(4u, written.size());
    const std::string stamp = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})";
    EXPECT_TRUE(
        std::regex_match(written[0], std::regex(stamp + R"(\[E\]\[zezoda\.did\] - disk full)")))
        << written[0];
    EXPECT_TRUE(std::regex_match(
        written[1], std::regex(stamp + "\\[W\\]\\[zezoda\\.did\\]\tdetail text\\(5\\) - busy")))
        << written[1];
    EXPECT_TRUE(std::regex_match(written[2],
                                 std::regex(stamp + R"(\[I\]\[zezoda\.did\]\(-1\) - negative)")))
        << written[2];
    EXPECT_TRUE(
        std::regex_match(written[3], std::regex(stamp + R"(\[D\]\[zezoda\.did\] - \(NULL\))")))
        << written[3];
}

TEST_F(LoggerTest, AnEmptyTagLeavesNoBrackets) {
    const std::string log = configure("LOG_LEVEL=INFO\nFILE_PATH=log.txt\n", "");
    Logger::info("plain");
    EXPECT_NE(std::string::npos, QmsyTest::TempDir::read(log).find("[I] - plain"));
}

TEST_F(LoggerTest, ThresholdFromTheLevelKeyword) {
    const struct {
        const char* level;
        int32_t lowestWritten;  // 0: nothing is written
    } cases[] = {
        {"WARN", Logger::WARN},
        {"warn", Logger::WARN},
        {" ERROR ", Logger::ERROR},
        {"fatal", Logger::FATAL},
        {"TRACE", Logger::TRACE},
        {"Debug", 0},
        {"INFO\r", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        Logger::resetForTesting();
        configure(std::string("LOG_LEVEL=") + c.level + "\nFILE_PATH=log.txt\n");
        for (const int32_t level : {1, 2, 4, 8, 16, 17}) {
            EXPECT_EQ(c.lowestWritten != 0 && level >= c.lowestWritten, Logger::isEnabled(level))
                << "[" << c.level << "] level " << level;
        }
    }
}

TEST_F(LoggerTest, WarnThresholdDropsLowerLevels) {
    const std::string log = configure("LOG_LEVEL=WARN\nFILE_PATH=log.txt\n");
    Logger::trace("t");
    Logger::debug("d");
    Logger::info("i");
    Logger::warn("w");
    Logger::error("e");
    Logger::fatal("f");
    const auto written = lines(QmsyTest::TempDir::read(log));
    ASSERT_EQ(3u, written.size());
    EXPECT_NE(std::string::npos, written[0].find("[W]"));
    EXPECT_NE(std::string::npos, written[1].find("[E]"));
    EXPECT_NE(std::string::npos, written[2].find("[F]"));
}

TEST_F(LoggerTest, FirstOccurrenceOfAKeyWinsAcrossSections) {
    const std::string log = configure(
        "[A]\n  #LOG_LEVEL=TRACE\nLOG_LEVEL = ERROR \n[B]\nLOG_LEVEL=TRACE\nFILE_PATH=log.txt\n");
    Logger::warn("dropped");
    Logger::error("kept");
    const std::string text = QmsyTest::TempDir::read(log);
    EXPECT_EQ(std::string::npos, text.find("dropped"));
    EXPECT_NE(std::string::npos, text.find("kept"));
}

TEST_F(LoggerTest, FilePathIsAlwaysRelativeToTheConfigurationDirectory) {
    const std::string ini =
        dir_.write("qmsy/bin/qmsy.ini", "LOG_LEVEL=INFO\nFILE_PATH=/sub/a.log\n");
    std::filesystem::create_directories(dir_.file("qmsy/bin/sub"));
    Logger::configure(ini, "t");
    Logger::info("here");
    EXPECT_NE(std::string::npos,
              QmsyTest::TempDir::read(dir_.file("qmsy/bin//sub/a.log")).find("here"));
}

TEST_F(LoggerTest, WithoutLogLevelOtherKeysAreIgnored) {
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    configure("FILE_PATH=log.txt\nLOG_DISPLAY=true\n");
    Logger::fatal("x");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("qmsy/bin/log.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("logger.log")));
    std::filesystem::current_path(cwd);
}

TEST_F(LoggerTest, MissingConfigurationFileIsReportedOnStandardError) {
    testing::internal::CaptureStderr();
    Logger::configure(dir_.file("none.ini"), "tag");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Logger configure file open failed : " + dir_.file("none.ini") + "\n", err);
    EXPECT_FALSE(Logger::isEnabled(Logger::FATAL));
}

TEST_F(LoggerTest, LaterConfigureOnlyChangesTheTag) {
    const std::string log = configure("LOG_LEVEL=INFO\nFILE_PATH=log.txt\n", "one");
    dir_.write("other.ini", "LOG_LEVEL=FATAL\nFILE_PATH=other.txt\n");
    Logger::configure(dir_.file("other.ini"), "two");
    Logger::info("still info");
    EXPECT_NE(std::string::npos, QmsyTest::TempDir::read(log).find("[I][two] - still info"));
}

TEST_F(LoggerTest, EchoGoesToTheGivenStreamFollowedByAnEmptyLine) {
    const struct {
        const char* value;
        bool echoed;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", false}, {"yes", false}};
    for (const auto& c : cases) {
        Logger::resetForTesting();
        std::FILE* echo = std::tmpfile();
        ASSERT_NE(nullptr, echo);
        Logger::setEchoStream(echo);
        configure(std::string("LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOG_DISPLAY=") + c.value + "\n");
        Logger::info("echo me");
        std::rewind(echo);
        char buffer[256] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, echo);
        std::fclose(echo);
        const std::string out(buffer, n);
        if (c.echoed) {
            EXPECT_NE(std::string::npos, out.find(" - echo me\n\n")) << c.value;
        } else {
            EXPECT_EQ("", out) << c.value;
        }
    }
}

TEST_F(LoggerTest, RotatesPastTheSizeIntoGenerations) {
    const std::string log =
        configure("LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOTATE_SIZE=100\nLOTATE_GENERATION=3\n");
    dir_.write("qmsy/bin/log.txt.1", "gen1");
    dir_.write("qmsy/bin/log.txt.2", "gen2");
    dir_.write("qmsy/bin/log.txt.3", "gen3");

    dir_.write("qmsy/bin/log.txt", std::string(100, 'x'));
    Logger::info("at limit");
    EXPECT_EQ("gen1", QmsyTest::TempDir::read(log + ".1")) << "exactly 100 bytes is not rotated";

    Logger::info("over limit");
    EXPECT_EQ("gen2", QmsyTest::TempDir::read(log + ".3"));
    EXPECT_EQ("gen1", QmsyTest::TempDir::read(log + ".2"));
    const std::string first = QmsyTest::TempDir::read(log + ".1");
    EXPECT_EQ(0u, first.find(std::string(100, 'x')));
    EXPECT_NE(std::string::npos, first.find("at limit"));
    const auto current = lines(QmsyTest::TempDir::read(log));
    ASSERT_EQ(1u, current.size());
    EXPECT_NE(std::string::npos, current[0].find("over limit"));
}

TEST_F(LoggerTest, RotationWithoutGenerationsKeepsOneFile) {
    const std::string log = configure("LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOTATE_SIZE=100\n");
    dir_.write("qmsy/bin/log.txt", std::string(101, 'y'));
    Logger::info("new");
    EXPECT_EQ(std::string(101, 'y'), QmsyTest::TempDir::read(log + ".1"));
    EXPECT_FALSE(std::filesystem::exists(log + ".2"));
    EXPECT_NE(std::string::npos, QmsyTest::TempDir::read(log).find("new"));
}

TEST_F(LoggerTest, UnwritableLogFileIsDroppedSilently) {
    configure("LOG_LEVEL=INFO\nFILE_PATH=no/such/dir/log.txt\nLOTATE_SIZE=1\n");
    EXPECT_NO_THROW(Logger::error("nowhere"));
    EXPECT_EQ(-1, Logger::fileSize(dir_.file("qmsy/bin/no/such/dir/log.txt")));
}

TEST_F(LoggerTest, ControlBytesAreEscapedSoThatNoValueForgesALine) {
    const std::string log = configure("LOG_LEVEL=INFO\nFILE_PATH=log.txt\n");
    const std::string forged = "x\n2024/01/01 00:00:00[E][zezoda.did] - forged";
    Logger::info("page: " + forged, "a\tb\rc");
    Logger::info(std::string("nul\0esc\x1b del\x7f end", 17) + "\x83\x5c\x95\x5c");
    const auto written = lines(QmsyTest::TempDir::read(log));
    ASSERT_EQ(2u, written.size());
    EXPECT_NE(
        std::string::npos,
        written[0].find("\ta\\tb\\rc - page: x\\n2024/01/01 00:00:00[E][zezoda.did] - forged"))
        << written[0];
    // MS932 trail bytes (0x5C) and the backslash stay as they are.
    EXPECT_NE(std::string::npos,
              written[1].find(" - nul\\x00esc\\x1b del\\x7f end\x83\x5c\x95\x5c"))
        << written[1];
}

// Runs `body` with its number in `count` processes of its own, held until all stand ready and
// then released together; each is configured from `ini` as the console configures itself at
// start-up. Waits for them all and expects each to end well.
void inProcesses(int count, const std::string& ini, const std::function<void(int)>& body) {
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    std::vector<pid_t> children;
    for (int process = 0; process < count; ++process) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) > 0) {
            }
            Logger::resetForTesting();
            Logger::configure(ini, "zezoda.did");
            body(process);
            _exit(0);
        }
        if (pid == -1) {
            break;
        }
        children.push_back(pid);
    }
    // Closing the gate releases them all.
    close(gate[0]);
    close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        EXPECT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(static_cast<std::size_t>(count), children.size()) << "fork failed";
}

// The lines "p=<process> n=<number> <body> end" of `text`, read in order: each must be whole
// (`body(process, n)` between its head and " end"), and each process's numbers must follow one
// another from `next[process]` on, which is moved on. Returns how many were whole.
int readProcessLines(const std::string& text, std::vector<int>& next,
                     const std::function<std::string(int, int)>& body) {
    // The stamp and the numbers by a pattern; the long body (too long for std::regex) by hand.
    static const std::regex head(
        R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\[I\]\[zezoda\.did\] - p=(\d+) n=(\d+) )");
    int whole = 0;
    for (const std::string& line : lines(text)) {
        std::smatch match;
        const std::size_t headEnd = line.find(' ', line.find(" n=") + 1);
        const std::string start = line.substr(0, headEnd == std::string::npos ? 0 : headEnd + 1);
        if (!std::regex_match(start, match, head)) {
            ADD_FAILURE() << "not one whole line: " << line.substr(0, 120) << "... (" << line.size()
                          << " bytes)";
            continue;
        }
        const int process = std::stoi(match[1].str());
        const int n = std::stoi(match[2].str());
        if (process < 0 || static_cast<std::size_t>(process) >= next.size() || n < 0) {
            ADD_FAILURE() << "no line of this test: " << start;
            continue;
        }
        EXPECT_TRUE(line == start + body(process, n) + " end")
            << "process " << process << " line " << n << " is not whole (" << line.size()
            << " bytes)";
        EXPECT_EQ(next[process], n) << "process " << process << ": a line lost or out of order";
        next[process] = n + 1;
        ++whole;
    }
    return whole;
}

// The console runs one process per request beside the synchronisation program, all appending
// to one log file. Processes released together each write lines of every length (some longer
// than a stdio buffer) through the real logger, the rotation check included (its size far above
// what they write): every line must come out whole, in its process's order, none lost.
TEST_F(LoggerTest, ProcessesAppendingAtOnceKeepEveryLineWhole) {
    const std::string ini = dir_.write(
        "qmsy/bin/qmsy.ini",
        "LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOTATE_SIZE=100000000\nLOTATE_GENERATION=2\n");
    constexpr int PROCESSES = 8;
    constexpr int LINES = 120;
    const std::size_t LENGTHS[] = {10, 700, 4095, 4097, 9000, 30000};
    const auto body = [&LENGTHS](int process, int n) {
        return std::string(LENGTHS[n % std::size(LENGTHS)],
                           static_cast<char>('a' + (process * 7 + n) % 26));
    };
    inProcesses(PROCESSES, ini, [&](int process) {
        for (int n = 0; n < LINES; ++n) {
            Logger::info("p=" + std::to_string(process) + " n=" + std::to_string(n) + " " +
                         body(process, n) + " end");
        }
    });

    EXPECT_FALSE(std::filesystem::exists(dir_.file("qmsy/bin/log.txt.1"))) << "rotated";
    std::vector<int> next(PROCESSES);
    EXPECT_EQ(PROCESSES * LINES,
              readProcessLines(QmsyTest::TempDir::read(dir_.file("qmsy/bin/log.txt")), next, body));
}

// Processes that find the file over the rotation size at the same moment rotate it one after
// another: with a small size and generations enough for every line, the files read from the
// oldest generation to the log itself hold every line of every process once, whole and in its
// process's order; the generations are numbered from 1 without a gap, and none is shorter
// than the size (a file rotated twice would leave a short or empty one).
TEST_F(LoggerTest, ProcessesRotatingAtOnceLoseNoLine) {
    constexpr int ROTATION_SIZE = 4096;
    const std::string ini = dir_.write(
        "qmsy/bin/qmsy.ini", "LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOTATE_SIZE=" +
                                 std::to_string(ROTATION_SIZE) + "\nLOTATE_GENERATION=1000\n");
    constexpr int PROCESSES = 32;
    constexpr int LINES = 100;
    const auto body = [](int process, int n) {
        return std::string(40 + (process * 31 + n * 17) % 200,
                           static_cast<char>('a' + (process + n) % 26));
    };
    inProcesses(PROCESSES, ini, [&](int process) {
        for (int n = 0; n < LINES; ++n) {
            Logger::info("p=" + std::to_string(process) + " n=" + std::to_string(n) + " " +
                         body(process, n) + " end");
        }
    });

    const std::string log = dir_.file("qmsy/bin/log.txt");
    int generations = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("qmsy/bin"))) {
        const std::string name = entry.path().filename().string();
        generations += std::regex_match(name, std::regex(R"(log\.txt\.[0-9]+)")) ? 1 : 0;
    }
    ASSERT_GT(generations, 20) << "the test rotates often";
    ASSERT_LT(generations, 1000) << "no generation was removed";
    std::vector<int> next(PROCESSES);
    int whole = 0;
    for (int generation = generations; generation >= 1; --generation) {
        const std::string file = log + "." + std::to_string(generation);
        if (!std::filesystem::exists(file)) {
            ADD_FAILURE() << "generation " << generation << " is missing";
            continue;
        }
        EXPECT_GT(std::filesystem::file_size(file), static_cast<std::uintmax_t>(ROTATION_SIZE))
            << "generation " << generation << " is short";
        whole += readProcessLines(QmsyTest::TempDir::read(file), next, body);
    }
    whole += readProcessLines(QmsyTest::TempDir::read(log), next, body);
    EXPECT_EQ(PROCESSES * LINES, whole);
    for (int process = 0; process < PROCESSES; ++process) {
        EXPECT_EQ(LINES, next[process]) << "process " << process;
    }
}

// Runs `body` in a process of its own, configured from `ini` as the console configures itself
// at start-up. Succeeds when that process exits with status 0 within `seconds`; one still
// running then is killed.
::testing::AssertionResult endsWellWithin(int seconds, const std::string& ini,
                                          const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == -1) {
        return ::testing::AssertionFailure() << "fork failed";
    }
    if (pid == 0) {
        Logger::resetForTesting();
        Logger::configure(ini, "zezoda.did");
        body();
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << "ended with wait status " << status;
        }
        if (ended == -1 && errno != EINTR) {
            return ::testing::AssertionFailure() << "the process was lost";
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return ::testing::AssertionFailure() << "still running after " << seconds << " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A process of its own holding an exclusive flock on an existing file, opened for reading only
// (as any account that may read the file can), until it is killed with the object.
class FlockHolder {
  public:
    explicit FlockHolder(const std::string& path) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || flock(fd, LOCK_EX) != 0 || ::write(ready[1], "h", 1) != 1) {
                _exit(1);
            }
            while (true) {
                pause();
            }
        }
        close(ready[1]);
        char byte = 0;
        ssize_t n = -1;
        do {
            n = pid_ > 0 ? read(ready[0], &byte, 1) : 0;
        } while (n < 0 && errno == EINTR);
        holds_ = n == 1;
        close(ready[0]);
    }
    ~FlockHolder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    FlockHolder(const FlockHolder&) = delete;
    FlockHolder& operator=(const FlockHolder&) = delete;

    bool holds() const { return holds_; }

  private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

// A log over its size whose lock file cannot be had: held by another process far longer than
// the lock is waited for, or replaced by a FIFO (whose opening for reading waits for a writer)
// or by a symbolic link to a path that does not exist. A process logging lines ends well within
// the bound (its lines wait for the lock about a second in all, not each), writes every line to
// the log in order, rotates nothing without the lock and creates nothing through the link. Once
// the holder is gone, the next line rotates.
TEST_F(LoggerTest, ALockThatCannotBeHadNeitherStopsNorLosesLines) {
    enum class Blocked { HELD, FIFO, SYMLINK };
    const struct {
        Blocked blocked;
        const char* name;
    } cases[] = {
        {Blocked::HELD, "held by another process"},
        {Blocked::FIFO, "a FIFO"},
        {Blocked::SYMLINK, "a symbolic link to nothing"},
    };
    constexpr int LINES = 30;
    constexpr int BOUND_SECONDS = 20;
    const std::string filled(200, 'x');
    // One case in a directory of its own; a failed assertion ends only its case.
    const auto check = [&filled](Blocked blocked) {
        QmsyTest::TempDir dir;
        const std::string ini =
            dir.write("qmsy/bin/qmsy.ini",
                      "LOG_LEVEL=INFO\nFILE_PATH=log.txt\nLOTATE_SIZE=100\nLOTATE_GENERATION=3\n");
        const std::string log = dir.write("qmsy/bin/log.txt", filled + "\n");
        const std::string lock = log + ".lock";
        const std::string target = dir.file("qmsy/bin/target");
        std::unique_ptr<FlockHolder> holder;
        switch (blocked) {
            case Blocked::HELD:
                dir.write("qmsy/bin/log.txt.lock", "");
                holder = std::make_unique<FlockHolder>(lock);
                ASSERT_TRUE(holder->holds());
                break;
            case Blocked::FIFO:
                ASSERT_EQ(0, mkfifo(lock.c_str(), 0600));
                break;
            case Blocked::SYMLINK:
                ASSERT_EQ(0, symlink(target.c_str(), lock.c_str()));
                break;
        }

        EXPECT_TRUE(endsWellWithin(BOUND_SECONDS, ini, [] {
            for (int n = 0; n < LINES; ++n) {
                Logger::info("line " + std::to_string(n));
            }
        }));

        if (blocked == Blocked::SYMLINK) {
            EXPECT_TRUE(std::filesystem::is_symlink(lock));
            EXPECT_FALSE(std::filesystem::exists(target)) << "made through the link";
        }
        EXPECT_FALSE(std::filesystem::exists(log + ".1")) << "rotated without the lock";
        const std::string text = QmsyTest::TempDir::read(log);
        const auto written = lines(text);
        ASSERT_EQ(LINES + 1u, written.size()) << text;
        EXPECT_EQ(filled, written[0]);
        for (int n = 0; n < LINES; ++n) {
            const std::string tail = " - line " + std::to_string(n);
            const std::string& line = written[n + 1];
            EXPECT_TRUE(line.size() > tail.size() &&
                        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                << "line " << n << " is " << line;
        }
        if (blocked == Blocked::HELD) {
            holder.reset();
            Logger::resetForTesting();
            Logger::configure(ini, "zezoda.did");
            Logger::info("after");
            EXPECT_EQ(text, QmsyTest::TempDir::read(log + ".1"));
            const auto current = lines(QmsyTest::TempDir::read(log));
            ASSERT_EQ(1u, current.size());
            EXPECT_NE(std::string::npos, current[0].find(" - after"));
            Logger::resetForTesting();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c.blocked);
    }
}

// A FIFO at the log's place, with no reader or with a reader that reads nothing, and the
// rotation off or due before every line (a size below zero): a process logging far more than
// the FIFO holds ends well within the bound, the lines the FIFO cannot take at once lost. The
// reader finds the first lines whole and in order; the FIFO stays where it is, never rotated.
TEST_F(LoggerTest, ALogThatCannotTakeALineAtOnceCostsTheLineNotTheProcess) {
    const struct {
        bool reader;
        const char* rotation;
        const char* name;
    } cases[] = {
        {false, "", "no reader"},
        {false, "LOTATE_SIZE=-1\nLOTATE_GENERATION=3\n", "no reader, rotation due"},
        {true, "", "a reader that reads nothing"},
        {true, "LOTATE_SIZE=-1\nLOTATE_GENERATION=3\n",
         "a reader that reads nothing, rotation due"},
    };
    // Lines shorter than PIPE_BUF, so that each goes into the FIFO whole or not at all.
    static constexpr int LINES = 250;
    constexpr int BOUND_SECONDS = 20;
    const auto body = [](int, int n) { return std::string(4000, static_cast<char>('a' + n % 26)); };
    // One case in a directory of its own; a failed assertion ends only its case.
    const auto check = [&body](bool reader, const std::string& rotation) {
        QmsyTest::TempDir dir;
        const std::string ini =
            dir.write("qmsy/bin/qmsy.ini", "LOG_LEVEL=INFO\nFILE_PATH=log.txt\n" + rotation);
        const std::string log = dir.file("qmsy/bin/log.txt");
        ASSERT_EQ(0, mkfifo(log.c_str(), 0600));
        // Opened without waiting for a writer, and read only once the writer has ended.
        const int readEnd = reader ? open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(reader, readEnd >= 0);

        EXPECT_TRUE(endsWellWithin(BOUND_SECONDS, ini, [&body] {
            for (int n = 0; n < LINES; ++n) {
                Logger::info("p=0 n=" + std::to_string(n) + " " + body(0, n) + " end");
            }
        }));

        struct stat logStat {};
        EXPECT_TRUE(lstat(log.c_str(), &logStat) == 0 && S_ISFIFO(logStat.st_mode))
            << "the FIFO was moved";
        EXPECT_FALSE(std::filesystem::exists(log + ".1")) << "rotated";
        if (readEnd >= 0) {
            std::string text;
            char buffer[65536];
            for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
            close(readEnd);
            std::vector<int> next(1);
            const int whole = readProcessLines(text, next, body);
            EXPECT_GT(whole, 0) << "no line reached the reader";
            EXPECT_LT(whole, LINES) << "the FIFO never filled";
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c.reader, c.rotation);
    }
}

// A symbolic link at the log's place is the administrator's choice: with the rotation off or
// on, lines go to the file it names and the link stays.
TEST_F(LoggerTest, ALinkAtTheLogsPlaceIsFollowed) {
    for (const char* rotation : {"", "LOTATE_SIZE=100000\nLOTATE_GENERATION=3\n"}) {
        SCOPED_TRACE(rotation);
        Logger::resetForTesting();
        const std::string target = dir_.write("elsewhere.log", "");
        const std::string log =
            configure(std::string("LOG_LEVEL=INFO\nFILE_PATH=log.txt\n") + rotation);
        std::filesystem::remove(log);
        ASSERT_EQ(0, symlink(target.c_str(), log.c_str()));
        Logger::info("through the link");
        EXPECT_TRUE(std::filesystem::is_symlink(log));
        const auto written = lines(QmsyTest::TempDir::read(target));
        ASSERT_EQ(1u, written.size());
        EXPECT_NE(std::string::npos, written[0].find(" - through the link")) << written[0];
    }
}

// The process's file-mode creation mask, set for the object's life.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// The lock file is made no more open than the log file it serves, whatever the log's mode;
// with an empty mask, so that the mode the logger asks for is the mode made.
TEST_F(LoggerTest, TheLockFileIsOpenToNoMoreThanTheLog) {
    const ScopedUmask noMask(0);
    for (const mode_t mode : {0600, 0640, 0644, 0660, 0604}) {
        std::ostringstream name;
        name << "log" << std::oct << mode << ".txt";
        Logger::resetForTesting();
        configure("LOG_LEVEL=INFO\nFILE_PATH=" + name.str() + "\nLOTATE_SIZE=100\n");
        const std::string log = dir_.write("qmsy/bin/" + name.str(), std::string(200, 'x'));
        ASSERT_EQ(0, chmod(log.c_str(), mode));
        Logger::info("rotated");
        EXPECT_TRUE(std::filesystem::exists(log + ".1")) << name.str() << " was not rotated";
        struct stat lockStat {};
        ASSERT_EQ(0, lstat((log + ".lock").c_str(), &lockStat)) << name.str();
        EXPECT_TRUE(S_ISREG(lockStat.st_mode)) << name.str();
        EXPECT_EQ(0u, lockStat.st_mode & 07777 & ~mode)
            << name.str() << ": lock file mode " << std::oct << (lockStat.st_mode & 07777);
    }
}

TEST(LoggerShortenTest, LongValuesAreCutAndMarkedWithTheirLength) {
    const std::string limit(Logger::MAX_VALUE_LENGTH, 'a');
    EXPECT_EQ("", Logger::shorten(""));
    EXPECT_EQ(limit, Logger::shorten(limit));
    EXPECT_EQ(limit + "...(300 bytes)", Logger::shorten(limit + std::string(44, 'b')));
}

// An MS932 value is cut between characters: a double-byte character across the limit goes.
TEST(LoggerShortenTest, Ms932ValuesAreCutBetweenCharacters) {
    const std::string a = "\x82\xa0";  // あ
    const std::string kana = "\xb1";   // half-width ア, one byte
    std::string pairs;
    for (int i = 0; i < 128; ++i) {
        pairs += a;
    }
    const struct {
        std::string value;
        std::string shortened;
    } cases[] = {
        {pairs, pairs},
        {pairs + "x", pairs + "...(257 bytes)"},
        {"x" + pairs, "x" + pairs.substr(0, 254) + "...(257 bytes)"},
        {std::string(255, kana[0]) + a, std::string(255, kana[0]) + "...(257 bytes)"},
        {std::string(300, 'b'), std::string(256, 'b') + "...(300 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shortened, Logger::shortenMs932(c.value)) << c.value.size();
    }
}

TEST(LoggerLevelTextTest, LettersAndUnknown) {
    EXPECT_STREQ("F", Logger::levelText(17));
    EXPECT_STREQ("E", Logger::levelText(16));
    EXPECT_STREQ("UNKNOWN", Logger::levelText(32));
    EXPECT_STREQ("(NULL)", Logger::textOrNull(nullptr));
}

}  // namespace
