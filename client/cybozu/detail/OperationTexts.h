// The log texts of the client's operations.
#pragma once

#include <string>

namespace Qmsy::Cybozu::detail {

// The texts of one operation's log frame, MS932: start, end, success, failure ("%s": the
// reply's message) and library failure ("%s(%d)": the failure's message and code).
struct OperationTexts {
    std::string start;
    std::string end;
    std::string success;
    std::string failure;
    std::string libraryFailure;
};

// The texts of the operation `name` (UTF-8): `start`, `end`, then `name` followed by
// "が成功", "が失敗\n%s" and "が失敗\n%s(%d)", each converted to MS932.
OperationTexts operationTexts(const std::string& start, const std::string& end,
                              const std::string& name);

// The flags of a request's call: whether it waits the configured pause between sending and
// reading, and whether a failure is raised or only logged.
constexpr bool WAIT = true;
constexpr bool NO_WAIT = false;
constexpr bool RAISE = true;
constexpr bool LOG_ONLY = false;

}  // namespace Qmsy::Cybozu::detail
