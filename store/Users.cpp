/*
 * Gives a users row its initial values and reads its status as ranges: disabled below 10, stopped
 * from 10 to 19, synchronisation on from 20.
 */
#include "store/Users.h"

namespace Qmsy::DB {

Users::Users() {
    clear();
}

bool Users::isEnabled() const {
    return status_ > 9;
}

bool Users::isStopped() const {
    return status_ >= 10 && status_ <= 19;
}

bool Users::isSyncOn() const {
    return status_ >= STATUS_SYNC_ON;
}

bool Users::isPasswordReflected() const {
    return status_ == STATUS_AUTH_ERROR;
}

bool Users::isStoppedExternally() const {
    return status_ == STATUS_STOPPED_EXTERNAL;
}

// The trigger goes back to none, so a cleared row asks for no immediate run.
void Users::clear() {
    id_ = 0;
    status_ = 0;
    trigger_ = TRIGGER_NONE;
    hvUserId_ = 0;
    registerDatetime_.clear();
    updateDatetime_.clear();
    versionNo_ = 0;
}

}  // namespace Qmsy::DB
