/*
 * Reads and writes iCalendar PERIOD text as a start followed by either an end or a duration,
 * keeping the other of the two derived from it. It also spells the duration out in English words.
 * parse splits the text at the first slash and hands each side to the date-time or duration
 * parser.
 */
#include "runtime/CICalendarPeriod.h"

#include <cstdio>

namespace iCal {

namespace {

// "%lu %s" with the number and the singular or plural noun.
std::string countText(uint32_t count, const char* singular, const char* plural) {
    // Ten digits, a space and the longest noun fit with room to spare.
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%lu %s", static_cast<unsigned long>(count),
                                count == 1 ? singular : plural);
    // snprintf reports a negative count on an encoding error, and the empty text is returned then.
    return n > 0 ? std::string(buffer) : std::string();
}

}  // namespace

CICalendarPeriod::CICalendarPeriod() : useDuration(false) {}

CICalendarPeriod::CICalendarPeriod(const CICalendarDateTime& startTime,
                                   const CICalendarDateTime& endTime)
    : start(startTime), end(endTime), duration(endTime - startTime), useDuration(false) {}

CICalendarPeriod::~CICalendarPeriod() = default;

void CICalendarPeriod::generate(std::ostream& os) const {
    start.generate(os);
    os << '/';
    if (useDuration) {
        duration.generate(os);
    } else {
        end.generate(os);
    }
}

void CICalendarPeriod::parse(const std::string& text) {
    const std::string::size_type slash = text.find('/');
    if (slash == std::string::npos) {
        return;
    }
    // The start is parsed first because the end or duration computed below is derived from it.
    start.parse(text.substr(0, slash));
    const std::string rest = text.substr(slash + 1);
    // Only a leading 'P' selects the duration form; anything else is parsed as an end date-time.
    if (!rest.empty() && rest[0] == 'P') {
        duration.parse(rest);
        useDuration = true;
        end = start + duration;
    } else {
        end.parse(rest);
        useDuration = false;
        duration = end - start;
    }
}

std::string CICalendarPeriod::describeDuration() const {
    if (duration.weeks != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%lu weeks",
                      static_cast<unsigned long>(duration.weeks));
        return buffer;
    }
    std::string text;
    const auto add = [&text](const std::string& item) {
        if (!text.empty()) {
            text += ", ";
        }
        text += item;
    };
    if (duration.days != 0) {
        add(countText(duration.days, "day", "days"));
    }
    // Hours are written whenever any smaller part is non-zero, so gaps show as zeros: 1 day and 30
    // minutes gives "1 day, 0 hours, 30 minutes".
    if (duration.hours != 0 || duration.minutes != 0 || duration.seconds != 0) {
        add(countText(duration.hours, "hour", "hours"));
    }
    if (duration.minutes != 0 || duration.seconds != 0) {
        add(countText(duration.minutes, "minute", "minutes"));
    }
    if (duration.seconds != 0) {
        add(countText(duration.seconds, "second", "seconds"));
    }
    return text;
}

}  // namespace iCal
