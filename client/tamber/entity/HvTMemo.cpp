/*
 * Writes a memo as a one-line diagnostic text, with its recipients in ascending set order.
 */
#include "client/tamber/entity/HvTMemo.h"

#include "runtime/Ms932.h"

namespace Qmsy::Entity {

HvTMemo::HvTMemo() = default;

HvTMemo::~HvTMemo() = default;

std::ostream& operator<<(std::ostream& os, const HvTMemo& memo) {
    // The id and request id go out unconverted, and the other free texts pass through toMs932.
    os << "{id=" << memo.getId() << ", whom=" << toMs932(memo.getWhom())
       << ", reqId=" << memo.getReqId() << ", reqDetail=" << toMs932(memo.getReqDetail())
       << ", memo=" << toMs932(memo.getMemo()) << ", tel=" << toMs932(memo.getTel())
       << ", otherTo={";
    bool first = true;
    for (const std::string& id : memo.otherTo) {
        if (!first) {
            os << ',';
        }
        first = false;
        os << id;
    }
    return os << "}}";
}

}  // namespace Qmsy::Entity
