/*
 * A log row's constructor runs clear, so a new row starts with its numbers 0 and its texts empty.
 */
#include "store/Log.h"

namespace Qmsy::DB {

Log::Log() {
    clear();
}

void Log::clear() {
    id_ = 0;
    status_ = 0;
    userId_ = 0;
    type_ = 0;
    level_ = 0;
    code_.clear();
    message_.clear();
    registerDatetime_.clear();
    updateDatetime_.clear();
    process_.clear();
    line_ = 0;
    file_.clear();
    function_.clear();
    versionNo_ = 0;
}

}  // namespace Qmsy::DB
