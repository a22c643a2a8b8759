#include "runtime/Logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "runtime/IniReader.h"

namespace Qmsy::Logger {

const char* const KEY_LOG_LEVEL = "LOG_LEVEL";
const char* const KEY_FILE_PATH = "FILE_PATH";
const char* const KEY_LOG_DISPLAY = "LOG_DISPLAY";
const char* const KEY_LOTATE_GENERATION = "LOTATE_GENERATION";
const char* const KEY_LOTATE_SIZE = "LOTATE_SIZE";
const char* const NULL_MARKER = ".*.*NULL.*.*";

namespace {

constexpr int32_t UNSET = INT32_MAX;
const char* const DEFAULT_LOG_PATH = "./logger.log";

// How long a process waits for the rotation lock, and the pause between its tries.
constexpr std::chrono::milliseconds ROTATION_LOCK_WAIT{1000};
constexpr std::chrono::milliseconds ROTATION_LOCK_RETRY{10};

// Which file a path names: its device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

struct State {
    int32_t threshold = UNSET;
    int32_t rotationSize = UNSET;
    int32_t generations = 0;
    bool echo = false;
    std::string logPath = DEFAULT_LOG_PATH;
    std::string configDirectory;
    std::string tag;
    std::FILE* echoStream = stdout;
    // Set when the last try for the rotation lock ended without it while this log file, the one
    // named, stayed over the size; cleared when the lock is had or the file has been rotated.
    bool lockMissed = false;
    FileIdentity lockMissedFor;
};

State& state() {
    static State s;
    return s;
}

bool rotationOff(const State& s) {
    return s.rotationSize == UNSET && s.generations == 0;
}

void rotate(const State& s) {
    const std::string& p = s.logPath;
    std::remove((p + "." + std::to_string(s.generations)).c_str());
    for (int32_t d = s.generations; d >= 2; --d) {
        std::rename((p + "." + std::to_string(d - 1)).c_str(),
                    (p + "." + std::to_string(d)).c_str());
    }
    std::rename(p.c_str(), (p + ".1").c_str());
}

// The lock file `<log>.lock` beside the log, held exclusively (flock) while a process rotates,
// released with the object. Opened for reading only, so that another account that may read it
// (a program appending to the same log) can hold it too; and so that whoever may read it can
// hold it for good, it is tried only for a bounded time. Opened without following a symbolic
// link and without blocking (a FIFO put in its place), and used only when it is a regular file.
// Created with `mode`, the log file's own permissions, so that it is never open to more accounts
// than the log.
class RotationLock {
  public:
    // Tries the lock at least once, and again after each ROTATION_LOCK_RETRY while `wait` has
    // not passed and `wanted()` holds.
    RotationLock(const std::string& logPath, mode_t mode, std::chrono::milliseconds wait,
                 const std::function<bool()>& wanted)
        : fd_(::open((logPath + ".lock").c_str(),
                     O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode)) {
        if (fd_ < 0) {
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !lockWithin(wait, wanted)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RotationLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RotationLock(const RotationLock&) = delete;
    RotationLock& operator=(const RotationLock&) = delete;

    bool isHeld() const { return fd_ >= 0; }

  private:
    bool lockWithin(std::chrono::milliseconds wait, const std::function<bool()>& wanted) const {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + wait;
        while (true) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            const Clock::time_point now = Clock::now();
            if (now >= deadline || !wanted()) {
                return false;
            }
            std::this_thread::sleep_for(
                std::min<Clock::duration>(ROTATION_LOCK_RETRY, deadline - now));
        }
    }

    int fd_;
};

// A descriptor open for appending, closed with the object. Opened without blocking, so that a
// log that cannot take a line at once costs that line, never the process: a FIFO at the log's
// place with no reader is not opened (ENXIO), and one whose reader has stopped reading refuses
// what does not fit (EAGAIN). A symbolic link at the log's place is followed.
class AppendFile {
  public:
    explicit AppendFile(const std::string& path)
        : fd_(::open(path.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666)) {}
    ~AppendFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Appends `text` with one write, so that a line of any length lands whole at the end of the
    // file even while other processes append to it; the rest of a short write follows, and
    // what the file refuses (a full FIFO) is lost.
    void append(const std::string& text) const {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    int fd_;
};

// Rotates a file found over the size, only while it holds the rotation lock. Processes that find
// it so at once rotate one after another under the lock, each measuring the file again once it
// holds the lock: the first rotates, the others find the new file and append to it, so no
// generation is overwritten and no line lost. A waiting process stops waiting once another has
// rotated the file. A process that cannot have the lock (held past ROTATION_LOCK_WAIT, or the
// lock file missing, not a regular file or not to be opened) does not rotate: its line goes to
// the log as it is, over the size, and a later line tries again; after a whole wait in vain, its
// later lines try the lock without waiting until the file has been rotated or the lock had, so
// that a lock held for good delays a process by ROTATION_LOCK_WAIT once, not once per line.
// Rotating without the lock instead would let processes that find the file too large at once
// each shift the generations, the oldest ones dropped and a short file counted as a generation.
void rotateIfNeeded(State& s) {
    if (rotationOff(s)) {
        return;
    }
    {
        const AppendFile touch(s.logPath);
        if (!touch.isOpen()) {
            return;
        }
    }
    // A file that cannot be measured is not rotated.
    if (fileSize(s.logPath) <= s.rotationSize) {
        return;
    }
    struct stat logStat {};
    if (::stat(s.logPath.c_str(), &logStat) != 0) {
        return;
    }
    const FileIdentity logFile{logStat.st_dev, logStat.st_ino};
    // The same file still over the size: no other process has rotated it meanwhile.
    const auto stillOver = [&s, &logFile] {
        struct stat now {};
        return ::stat(s.logPath.c_str(), &now) == 0 &&
               FileIdentity{now.st_dev, now.st_ino} == logFile && now.st_size > s.rotationSize;
    };
    const bool missedBefore = s.lockMissed && s.lockMissedFor == logFile;
    const RotationLock lock(s.logPath, logStat.st_mode & 0666,
                            missedBefore ? std::chrono::milliseconds(0) : ROTATION_LOCK_WAIT,
                            stillOver);
    if (!lock.isHeld()) {
        s.lockMissed = stillOver();
        s.lockMissedFor = logFile;
        return;
    }
    s.lockMissed = false;
    if (fileSize(s.logPath) > s.rotationSize) {
        rotate(s);
    }
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

// The text with every control byte written as an escape, so that one call is one line
// whatever the text holds. No byte of a two-byte MS932 or a multi-byte UTF-8 character is a
// control byte, and the backslash (a trail byte in MS932) is left alone.
std::string escapeControls(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            escaped += "\\x";
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        }
    }
    return escaped;
}

void write(int32_t level, const std::string& message, const std::string& detail, int32_t code) {
    State& s = state();
    rotateIfNeeded(s);

    const AppendFile file(s.logPath);
    if (!file.isOpen()) {
        return;
    }
    std::string line = timestamp();
    line += "[";
    line += levelText(level);
    line += "]";
    if (!s.tag.empty()) {
        line += "[" + s.tag + "]";
    }
    if (!detail.empty()) {
        line += "\t" + escapeControls(detail);
    }
    if (code != 0) {
        line += "(" + std::to_string(code) + ")";
    }
    line += " - " + escapeControls(message) + "\n";

    file.append(line);

    if (s.echo && s.echoStream != nullptr) {
        std::fwrite(line.data(), 1, line.size(), s.echoStream);
        std::fputc('\n', s.echoStream);
        std::fflush(s.echoStream);
    }
}

void log(int32_t level, const std::string& message, const std::string& detail,
         int32_t code) noexcept {
    try {
        if (state().threshold > level) {
            return;
        }
        write(level, message, detail, code);
    } catch (...) {
        // The logger reports nothing of its own failures.
    }
}

void log(int32_t level, const char* message, const char* detail, int32_t code) noexcept {
    try {
        if (state().threshold > level) {
            return;
        }
        write(level, textOrNull(message), detail, code);
    } catch (...) {
        // The logger reports nothing of its own failures.
    }
}

std::string trimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// strtol in base 10, saturated to the 32-bit range.
int32_t readNumber(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

std::string lookupSetting(const std::map<std::string, std::string>& settings,
                          const std::string& key) {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string(NULL_MARKER) : it->second;
}

void applySettings(State& s, const std::map<std::string, std::string>& settings) {
    const std::string level = lookupSetting(settings, KEY_LOG_LEVEL);
    if (level == NULL_MARKER) {
        return;
    }
    static const struct {
        const char* upper;
        const char* lower;
        int32_t level;
    } LEVELS[] = {
        {"TRACE", "trace", TRACE}, {"DEBUG", "debug", DEBUG}, {"INFO", "info", INFO},
        {"WARN", "warn", WARN},    {"ERROR", "error", ERROR}, {"FATAL", "fatal", FATAL},
    };
    for (const auto& entry : LEVELS) {
        if (level == entry.upper || level == entry.lower) {
            s.threshold = entry.level;
            break;
        }
    }

    const std::string filePath = lookupSetting(settings, KEY_FILE_PATH);
    if (filePath != NULL_MARKER) {
        s.logPath = s.configDirectory + "/" + filePath;
    }
    const std::string generations = lookupSetting(settings, KEY_LOTATE_GENERATION);
    if (generations != NULL_MARKER) {
        s.generations = readNumber(generations);
    }
    const std::string size = lookupSetting(settings, KEY_LOTATE_SIZE);
    if (size != NULL_MARKER) {
        s.rotationSize = readNumber(size);
    }
    s.echo = false;
    const std::string display = lookupSetting(settings, KEY_LOG_DISPLAY);
    if (display == "true" || display == "TRUE") {
        s.echo = true;
    }
}

}  // namespace

void trace(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(TRACE, m, d, c);
}
void debug(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(DEBUG, m, d, c);
}
void info(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(INFO, m, d, c);
}
void warn(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(WARN, m, d, c);
}
void error(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(ERROR, m, d, c);
}
void fatal(const std::string& m, const std::string& d, int32_t c) noexcept {
    log(FATAL, m, d, c);
}

void trace(const char* m, const char* d, int32_t c) noexcept {
    log(TRACE, m, d, c);
}
void debug(const char* m, const char* d, int32_t c) noexcept {
    log(DEBUG, m, d, c);
}
void info(const char* m, const char* d, int32_t c) noexcept {
    log(INFO, m, d, c);
}
void warn(const char* m, const char* d, int32_t c) noexcept {
    log(WARN, m, d, c);
}
void error(const char* m, const char* d, int32_t c) noexcept {
    log(ERROR, m, d, c);
}
void fatal(const char* m, const char* d, int32_t c) noexcept {
    log(FATAL, m, d, c);
}

void configure(const std::string& path, const std::string& tag) noexcept {
    try {
        State& s = state();
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            s.configDirectory.clear();
        } else if (slash == 0) {
            s.configDirectory = "/";
        } else {
            s.configDirectory = path.substr(0, slash);
        }
        s.tag = tag;
        if (s.threshold != UNSET) {
            return;
        }

        // The text as the INI reader reads it: the file is read once while a snapshot of it
        // lives, then parsed here by the logger's own rules.
        std::string text;
        if (!readIniText(path, text)) {
            std::fprintf(stderr, "Logger configure file open failed : %s\n", path.c_str());
            return;
        }
        std::istringstream in(text);
        std::map<std::string, std::string> settings;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line[0] == ';') {
                continue;
            }
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) {
                continue;
            }
            const std::string key = trimSpaces(line.substr(0, eq));
            const std::string value = trimSpaces(line.substr(eq + 1));
            if (key == NULL_MARKER || value == NULL_MARKER) {
                continue;
            }
            settings.emplace(key, value);
        }
        applySettings(s, settings);
    } catch (...) {
        // Configuration failures leave the logger as it was.
    }
}

void setEchoStream(std::FILE* stream) noexcept {
    state().echoStream = stream;
}

bool isEnabled(int32_t level) noexcept {
    return level >= state().threshold;
}

int32_t fileSize(const std::string& path) noexcept {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    const bool measured = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!measured) {
        return -1;
    }
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

namespace {

std::string cutAt(const std::string& value, std::size_t kept) {
    return value.substr(0, kept) + "...(" + std::to_string(value.size()) + " bytes)";
}

}  // namespace

std::string shorten(const std::string& value) {
    if (value.size() <= MAX_VALUE_LENGTH) {
        return value;
    }
    return cutAt(value, MAX_VALUE_LENGTH);
}

std::string shortenMs932(const std::string& value) {
    if (value.size() <= MAX_VALUE_LENGTH) {
        return value;
    }
    std::size_t kept = 0;
    while (true) {
        const auto lead = static_cast<unsigned char>(value[kept]);
        const std::size_t length = (lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0 ? 2 : 1;
        if (kept + length > MAX_VALUE_LENGTH) {
            break;
        }
        kept += length;
    }
    return cutAt(value, kept);
}

const char* textOrNull(const char* text) noexcept {
    return text == nullptr ? "(NULL)" : text;
}

const char* levelText(int32_t level) noexcept {
    switch (level) {
        case TRACE:
            return "T";
        case DEBUG:
            return "D";
        case INFO:
            return "I";
        case WARN:
            return "W";
        case ERROR:
            return "E";
        case FATAL:
            return "F";
        default:
            return "UNKNOWN";
    }
}

void resetForTesting() noexcept {
    state() = State();
}

}  // namespace Qmsy::Logger
