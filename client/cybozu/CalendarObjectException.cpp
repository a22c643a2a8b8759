/*
 * Gives the exception's name as the fixed text "Calendar Object Exception".
 */
#include "client/cybozu/CalendarObjectException.h"

namespace Qmsy {

const char* CalendarObjectException::name() const noexcept {
    return "Calendar Object Exception";
}

}  // namespace Qmsy
