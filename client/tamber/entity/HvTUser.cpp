#include "client/tamber/entity/HvTUser.h"

#include "runtime/Ms932.h"

namespace Qmsy::Entity {

HvTUser::HvTUser() = default;

HvTUser::~HvTUser() = default;

bool HvTUser::hasUsersRow() const {
    return syncUsersId_ > 0;
}

std::ostream& operator<<(std::ostream& os, const HvTUser& user) {
    return os << "{id=" << user.getId() << ", syncUsersId=" << user.getSyncUsersId()
              << ", loginId=" << user.getLoginId() << ", name=" << toMs932(user.getName())
              << ", accessAdd=" << user.getAccessAdd() << ", unit=" << user.getUnit()
              << ", openPerm=" << user.getOpenPerm() << ", level=" << user.getLevel() << "}";
}

}  // namespace Qmsy::Entity
