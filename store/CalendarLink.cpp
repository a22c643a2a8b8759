/*
 * Resets every field of a calendar link row to its default-built value; the destructor runs this
 * as well.
 */
#include "store/CalendarLink.h"

namespace Qmsy::DB {

void CalendarLink::clear() {
    id_ = 0;
    status_ = 0;
    usersId_ = 0;
    linkId_.clear();
    linkType_.clear();
    pearId_.clear();
    pearType_.clear();
    updateTz_.clear();
    startTz_.clear();
    endTz_.clear();
    versionNo_ = 0;
}

}  // namespace Qmsy::DB
