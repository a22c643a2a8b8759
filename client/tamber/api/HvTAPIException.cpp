/*
 * Gives the groupware client's schedule exception its fixed class label.
 */
#include "client/tamber/api/HvTAPIException.h"

namespace Qmsy::API {

const char* HvTAPIException::name() const noexcept {
    return "Halvern's API Exception";
}

}  // namespace Qmsy::API
