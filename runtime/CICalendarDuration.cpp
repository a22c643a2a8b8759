/*
 * Converts a signed duration between its weeks-to-seconds parts, a total count of seconds and
 * iCalendar DURATION text. parse drives a small reader over the text that consumes a sign,
 * designator letters and unsigned numbers in a fixed order, and any step that fails ends the
 * reading with the parts set so far. generate writes the parts back in that same order.
 */
#include "runtime/CICalendarDuration.h"

#include <cctype>
#include <cstddef>

#include "runtime/CalendarTables.h"

namespace iCal {

namespace {

// Seven days of 86400 seconds. setTotalSeconds uses the weeks-only form when the magnitude divides
// by this exactly.
constexpr uint64_t SECONDS_PER_WEEK = 604800;
// The largest value a uint32_t part can hold. number stops as soon as the accumulated value passes
// it.
constexpr uint64_t MAX_PART = 4294967295u;

// Reads the parts of a DURATION text; every read reports whether reading goes on.
class DurationReader {
  public:
    explicit DurationReader(const std::string& text) : text_(text), pos_(0) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    // Consumes `c` when it is the next character.
    bool take(char c) {
        if (!atEnd() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // An unsigned decimal after optional blanks; no digits give 0 and leave the
    // position where it was. False when the number is out of range.
    bool number(uint32_t& value) {
        std::size_t p = pos_;
        while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p])) != 0) {
            ++p;
        }
        // Blanks with no digit after them are not consumed either, so the next take still sees
        // them.
        if (p >= text_.size() || std::isdigit(static_cast<unsigned char>(text_[p])) == 0) {
            value = 0;
            return true;
        }
        uint64_t n = 0;
        for (; p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p])) != 0; ++p) {
            n = n * 10 + static_cast<uint64_t>(text_[p] - '0');
            // Checked after each digit, so the 64-bit accumulator never overflows. The position is
            // left unmoved on failure.
            if (n > MAX_PART) {
                return false;
            }
        }
        pos_ = p;
        value = static_cast<uint32_t>(n);
        return true;
    }

  private:
    const std::string& text_;
    std::size_t pos_;
};

}  // namespace

CICalendarDuration::CICalendarDuration()
    : forward(true), weeks(0), days(0), hours(0), minutes(0), seconds(0) {}

CICalendarDuration::~CICalendarDuration() = default;

int64_t CICalendarDuration::getTotalSeconds() const {
    const int64_t total =
        (((static_cast<int64_t>(weeks) * 7 + days) * 24 + hours) * 60 + minutes) * 60 + seconds;
    return forward ? total : -total;
}

void CICalendarDuration::setTotalSeconds(int64_t totalSeconds) {
    forward = totalSeconds >= 0;
    const uint64_t a =
        forward ? static_cast<uint64_t>(totalSeconds) : 0u - static_cast<uint64_t>(totalSeconds);
    if (a % SECONDS_PER_WEEK == 0) {
        weeks = static_cast<uint32_t>(a / SECONDS_PER_WEEK);
        days = hours = minutes = seconds = 0;
        return;
    }
    weeks = 0;
    seconds = static_cast<uint32_t>(a % 60);
    minutes = static_cast<uint32_t>((a / 60) % 60);
    hours = static_cast<uint32_t>((a / 3600) % 24);
    // Example: 90061 seconds is not a whole number of weeks and gives 1 day, 1 hour, 1 minute and
    // 1 second. -1209600 gives forward false and 2 weeks.
    days = static_cast<uint32_t>(a / SECONDS_PER_DAY);
}

void CICalendarDuration::generate(std::ostream& os) const {
    if (!forward) {
        os << '-';
    }
    os << 'P';
    if (weeks != 0) {
        os << weeks << 'W';
        return;
    }
    if (days != 0) {
        os << days << 'D';
    }
    if (hours != 0 || minutes != 0 || seconds != 0) {
        os << 'T';
        if (hours != 0) {
            os << hours << 'H';
        }
        if (minutes != 0) {
            os << minutes << 'M';
        } else if (hours != 0 && seconds != 0) {
            os << "0M";
        }
    }
    if (seconds != 0) {
        os << seconds << 'S';
    }
}

void CICalendarDuration::parse(const std::string& text) {
    DurationReader in(text);
    // The sign is reset before anything else, so text without a leading "-" leaves the span
    // forward even when the "P" is missing.
    forward = true;
    if (in.take('-')) {
        forward = false;
    } else {
        in.take('+');
    }
    if (!in.take('P')) {
        return;
    }
    uint32_t n = 0;
    // Example "P1DT2H30M": 1 is read and 'D' sets days, then 'T' follows. 2 and 'H' set hours, 30
    // and 'M' set minutes, and the end of the text stops reading.
    if (!in.take('T')) {
        if (!in.number(n)) {
            return;
        }
        if (in.take('W')) {
            weeks = n;
            return;
        }
        if (!in.take('D')) {
            return;
        }
        days = n;
        if (!in.take('T')) {
            return;
        }
    }
    if (!in.number(n)) {
        return;
    }
    if (in.take('H')) {
        hours = n;
        // After each unit the next number is read ahead for the following unit; at the end of the
        // text there is nothing more to set.
        if (in.atEnd() || !in.number(n)) {
            return;
        }
    }
    if (in.take('M')) {
        minutes = n;
        if (in.atEnd() || !in.number(n)) {
            return;
        }
    }
    if (in.take('S')) {
        seconds = n;
    }
}

}  // namespace iCal
