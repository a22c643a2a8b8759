// The log frame of the groupware client's operations.
#pragma once

#include <string>

#include "net/LogLine.h"
#include "net/OperationLogger.h"

namespace Qmsy::API::detail {

// The error line of a step of an operation that failed: the exception's text.
inline constexpr char STEP_FAILED[] = "ERROR[%s]";

// Outbound::operationTexts for an operation of the groupware client: its end line is written
// only when the operation returns, with the time it took as `elapsed` says (none, or whole
// milliseconds), and its library-failure line quotes the exception as `quoted` says.
Outbound::OperationTexts groupwareTexts(
    const std::string& start, const std::string& end, const std::string& name,
    Outbound::Elapsed elapsed,
    Outbound::ExceptionText quoted = Outbound::ExceptionText::DISPLAY_TEXT,
    const std::string& qualifier = std::string());

// The frame of an operation of the groupware client made of other operations: only its start
// and end texts (UTF-8), the end line written as groupwareTexts's is.
Outbound::OperationTexts groupwareFrame(const std::string& start, const std::string& end,
                                        Outbound::Elapsed elapsed);

// `texts` with `values` filled into its start text (formatLine).
template <class... Values>
Outbound::OperationTexts startingWith(Outbound::OperationTexts texts, const Values&... values) {
    texts.start = Outbound::formatLine(texts.start, values...);
    return texts;
}

}  // namespace Qmsy::API::detail
