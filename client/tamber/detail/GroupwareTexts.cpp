/*
 * Builds the log texts of the groupware client's operations. Both functions take an elapsed mode
 * and set endOnException to false, so the end line is written only on return. groupwareTexts
 * starts from Outbound::operationTexts and adds how exceptions are quoted; groupwareFrame sets
 * only the start and end texts, passed through toMs932.
 */
#include "client/tamber/detail/GroupwareTexts.h"

#include "runtime/Ms932.h"

namespace Qmsy::API::detail {

Outbound::OperationTexts groupwareTexts(const std::string& start, const std::string& end,
                                        const std::string& name, Outbound::Elapsed elapsed,
                                        Outbound::ExceptionText quoted,
                                        const std::string& qualifier) {
    Outbound::OperationTexts texts = Outbound::operationTexts(start, end, name, qualifier);
    texts.elapsed = elapsed;
    texts.exceptionText = quoted;
    texts.endOnException = false;
    return texts;
}

Outbound::OperationTexts groupwareFrame(const std::string& start, const std::string& end,
                                        Outbound::Elapsed elapsed) {
    // Every text other than start and end keeps the default of OperationTexts.
    Outbound::OperationTexts texts;
    texts.start = toMs932(start);
    texts.end = toMs932(end);
    texts.elapsed = elapsed;
    texts.endOnException = false;
    return texts;
}

}  // namespace Qmsy::API::detail
