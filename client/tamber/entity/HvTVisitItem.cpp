/*
 * Writes a visitor entry as one line of text, converting each of its three UTF-8 texts to MS932.
 * Construction and destruction are defaulted.
 */
#include "client/tamber/entity/HvTVisitItem.h"

#include "runtime/Ms932.h"

namespace Qmsy::Entity {

HvTVisitItem::HvTVisitItem() = default;

HvTVisitItem::~HvTVisitItem() = default;

std::ostream& operator<<(std::ostream& os, const HvTVisitItem& item) {
    return os << "{officeName=" << toMs932(item.getOfficeName())
              << ", name=" << toMs932(item.getName()) << ", members=" << toMs932(item.getMembers())
              << "}";
}

}  // namespace Qmsy::Entity
