/*
 * Resets a calendar row to its default-built values; its destructor calls this too.
 */
#include "store/Calendar.h"

namespace Qmsy::DB {

void Calendar::clear() {
    id_ = 0;
    status_ = 0;
    usersId_ = 0;
    data_.clear();
    cache_.clear();
    registerDatetime_.clear();
    updateDatetime_.clear();
    versionNo_ = 0;
}

}  // namespace Qmsy::DB
