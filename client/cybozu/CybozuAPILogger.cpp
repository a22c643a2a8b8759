#include "client/cybozu/CybozuAPILogger.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdio>
#include <utility>

#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy::API {

namespace {

CybozuAPILogger::Clock& replacedClock() {
    static CybozuAPILogger::Clock instance;
    return instance;
}

boost::posix_time::ptime now() {
    if (replacedClock()) {
        return replacedClock()();
    }
    return boost::posix_time::microsec_clock::local_time();
}

}  // namespace

CybozuAPILogger::CybozuAPILogger(const Qmsy::Entity::HvTUser& user, const std::string& startText,
                                 const std::string& endText)
    : prefix_("USERSID[" + std::to_string(user.getSyncUsersId()) + "] "),
      endText_(endText),
      startTime_(now()) {
    Logger::debug(prefix_ + startText);
}

CybozuAPILogger::~CybozuAPILogger() {
    const boost::posix_time::time_duration elapsed = now() - startTime_;
    char milliseconds[64];
    std::snprintf(milliseconds, sizeof milliseconds, " (%f msec)",
                  static_cast<double>(elapsed.total_microseconds()) / 1000.0);
    Logger::debug(prefix_ + endText_ + milliseconds);
}

void CybozuAPILogger::success(const std::string& text) {
    Logger::debug(prefix_ + text);
}

void CybozuAPILogger::failure(const std::string& text, bool raise) {
    const std::string line = prefix_ + text;
    Logger::error(line);
    if (raise) {
        throw Qmsy::Exception(line, 0);
    }
}

void CybozuAPILogger::setClockForTesting(Clock clock) {
    replacedClock() = std::move(clock);
}

}  // namespace Qmsy::API
