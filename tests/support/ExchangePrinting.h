// How the outcomes of an exchange print in a test's failure message: by their names.
#pragma once

#include <ostream>

#include "net/Exchange.h"
#include "net/Resend.h"

namespace Qmsy::Outbound {

inline void PrintTo(Ending ending, std::ostream* out) {
    switch (ending) {
        case Ending::ANSWERED:
            *out << "ANSWERED";
            return;
        case Ending::NOT_SENT:
            *out << "NOT_SENT";
            return;
        case Ending::CLOSED_BEFORE_REPLY:
            *out << "CLOSED_BEFORE_REPLY";
            return;
        case Ending::NOT_ANSWERED:
            *out << "NOT_ANSWERED";
            return;
        case Ending::FAILED:
            *out << "FAILED";
            return;
    }
    *out << "Ending " << static_cast<int>(ending);
}

inline void PrintTo(Resend resend, std::ostream* out) {
    *out << (resend == Resend::NO ? "NO" : resend == Resend::ONCE_MORE ? "ONCE_MORE" : "Resend ?");
}

}  // namespace Qmsy::Outbound
