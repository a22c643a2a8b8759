// The exception of the groupware client's schedule operations.
#pragma once

#include "runtime/Exception.h"

namespace Qmsy::API {

// A failed schedule read of the groupware client: a fixed message naming the operation and
// code 0. Thrown by value, caught by reference; `what` and `name` give the class label.
class HvTAPIException : public QmsyException {
  public:
    using QmsyException::QmsyException;
    const char* name() const noexcept override;
};

}  // namespace Qmsy::API
