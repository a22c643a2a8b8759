// The process-wide file logger: level functions, size rotation and configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Free functions over state kept at file scope. Nothing is logged until
// `configure` has read a valid LOG_LEVEL. No function here throws. A line that finds the log
// over its rotation size waits for the rotation lock (`<log>.lock`) about a second at most, and
// after one such wait in vain no more until the lock is had or the log rotated; without the
// lock the line is appended to the log unrotated. The log is opened without waiting: a FIFO at
// its place with no reader, or one too full to take a line at once, costs that line; a
// symbolic link at its place is followed.
namespace Qmsy::Logger {

enum Level : int32_t {
    TRACE = 1,
    DEBUG = 2,
    INFO = 4,
    WARN = 8,
    ERROR = 16,
    FATAL = 17,
};

// Configuration keys of the logger and the marker of a missing key or value.
extern const char* const KEY_LOG_LEVEL;
extern const char* const KEY_FILE_PATH;
extern const char* const KEY_LOG_DISPLAY;
extern const char* const KEY_LOTATE_GENERATION;
extern const char* const KEY_LOTATE_SIZE;
extern const char* const NULL_MARKER;

// Each writes one line at its level when the threshold lets it through.
// Message and detail are byte strings (MS932 for Japanese) written as they are, except that
// their control bytes are escaped ("\n", "\r", "\t", "\x1b" and the like), so that no
// value can end the line or forge another one.
void trace(const std::string& message, const std::string& detail = std::string(),
           int32_t code = 0) noexcept;
void debug(const std::string& message, const std::string& detail = std::string(),
           int32_t code = 0) noexcept;
void info(const std::string& message, const std::string& detail = std::string(),
          int32_t code = 0) noexcept;
void warn(const std::string& message, const std::string& detail = std::string(),
          int32_t code = 0) noexcept;
void error(const std::string& message, const std::string& detail = std::string(),
           int32_t code = 0) noexcept;
void fatal(const std::string& message, const std::string& detail = std::string(),
           int32_t code = 0) noexcept;

// Character-pointer forms: a null message is logged as "(NULL)".
// REQUIRES: detail is not null.
void trace(const char* message, const char* detail, int32_t code) noexcept;
void debug(const char* message, const char* detail, int32_t code) noexcept;
void info(const char* message, const char* detail, int32_t code) noexcept;
void warn(const char* message, const char* detail, int32_t code) noexcept;
void error(const char* message, const char* detail, int32_t code) noexcept;
void fatal(const char* message, const char* detail, int32_t code) noexcept;

// Reads the logger's keys from the file once a valid level has not yet been
// configured; the directory of `path` and the line tag are set on every call.
void configure(const std::string& path, const std::string& tag) noexcept;

// Where echoed lines go when LOG_DISPLAY is on; standard output by default.
// The stream is not owned and must outlive every later level call.
void setEchoStream(std::FILE* stream) noexcept;

// True when a line of this level would be written.
bool isEnabled(int32_t level) noexcept;

// Size in bytes of the file as the rotation check measures it; -1 when the
// file cannot be opened for reading or is not a regular file. Opening does not wait (a FIFO).
int32_t fileSize(const std::string& path) noexcept;

// The longest value taken whole by shorten, in bytes.
inline constexpr std::size_t MAX_VALUE_LENGTH = 256;
// `value` cut to MAX_VALUE_LENGTH bytes and marked with its full length when it is longer:
// for values from outside (a request's pieces, another system's texts) before they are logged.
std::string shorten(const std::string& value);
// shorten for an MS932 value: the cut falls before MAX_VALUE_LENGTH bytes, never inside a
// double-byte character.
std::string shortenMs932(const std::string& value);

// "(NULL)" for a null pointer, else the pointer itself.
const char* textOrNull(const char* text) noexcept;

// The letter text of a level ("T", "D", "I", "W", "E", "F"), "UNKNOWN" otherwise.
const char* levelText(int32_t level) noexcept;

// Puts every piece of state back to its value at process start. For tests only.
void resetForTesting() noexcept;

}  // namespace Qmsy::Logger
