/*
 * Keeps the failed call's name as the message and the error number beside it.
 */
#include "store/clx/system_error.h"

#include <cstring>

namespace clx {

system_error::system_error(const std::string& call, int errorNumber)
    : std::runtime_error(call), errorNumber_(errorNumber) {}

// Rebuilt on each call and kept in the member, so the reference stays valid while the exception
// lives.
const std::string& system_error::describe() const {
    description_ = std::string(what()) + ": " + std::strerror(errorNumber_);
    return description_;
}

}  // namespace clx
