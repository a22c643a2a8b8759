/*
 * Builds one operation's log texts. It appends the Japanese success and failure suffixes to the
 * name, then converts each text to MS932.
 */
#include "client/cybozu/detail/OperationTexts.h"

#include "runtime/Ms932.h"

namespace Qmsy::Cybozu::detail {

OperationTexts operationTexts(const std::string& start, const std::string& end,
                              const std::string& name) {
    return {toMs932(start), toMs932(end), toMs932(name + "が成功"), toMs932(name + "が失敗\n%s"),
            toMs932(name + "が失敗\n%s(%d)")};
}

}  // namespace Qmsy::Cybozu::detail
