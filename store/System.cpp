/*
 * The constructor resets every field through clear, giving a blank row.
 */
#include "store/System.h"

namespace Qmsy::DB {

System::System() {
    clear();
}

void System::clear() {
    id_ = 0;
    status_ = 0;
    code_.clear();
    value_.clear();
    versionNo_ = 0;
}

}  // namespace Qmsy::DB
