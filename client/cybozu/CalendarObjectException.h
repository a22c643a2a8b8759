// The exception of the Cybozu client's calendar objects.
#pragma once

#include "runtime/Exception.h"

namespace Qmsy {

// A calendar value the Cybozu entities cannot take (an exclusion date without a time zone).
// Thrown with code 0; `what` and `name` give "Calendar Object Exception".
class CalendarObjectException : public QmsyException {
  public:
    using QmsyException::QmsyException;
    const char* name() const noexcept override;
};

}  // namespace Qmsy
