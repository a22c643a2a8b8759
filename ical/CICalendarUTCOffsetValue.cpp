/*
 * Reads and writes UTC offsets as signed hours, minutes and optional seconds, held as one count of
 * seconds east of UTC.
 */
#include "ical/CICalendarUTCOffsetValue.h"

#include <cstdio>
#include <cstdlib>

#include "ical/detail/ValueText.h"

namespace iCal {

CICalendarUTCOffsetValue::CICalendarUTCOffsetValue() : offsetSeconds(0) {}

CICalendarUTCOffsetValue::CICalendarUTCOffsetValue(int32_t seconds) : offsetSeconds(seconds) {}

CICalendarUTCOffsetValue::~CICalendarUTCOffsetValue() = default;

std::unique_ptr<CICalendarValue> CICalendarUTCOffsetValue::clone() const {
    return std::make_unique<CICalendarUTCOffsetValue>(*this);
}

int CICalendarUTCOffsetValue::getType() const {
    return UTC_OFFSET;
}

void CICalendarUTCOffsetValue::parse(const std::string& text) {
    if (text.size() != 5 && text.size() != 7) {
        offsetSeconds = 0;
        return;
    }
    // Bytes 1–2 are hours, 3–4 minutes and 5–6 seconds. For example, "-0530" gives (5*60+30)*60 =
    // 19800, which the sign then negates to -19800.
    const int64_t hours = detail::readDecimal(text.substr(1, 2));
    const int64_t minutes = detail::readDecimal(text.substr(3, 2));
    const int64_t seconds = text.size() == 7 ? detail::readDecimal(text.substr(5, 2)) : 0;
    const int64_t total = (hours * 60 + minutes) * 60 + seconds;
    offsetSeconds = static_cast<int32_t>(text[0] == '+' ? total : -total);
}

void CICalendarUTCOffsetValue::generate(std::ostream& os) const {
    // The magnitude is taken in 64 bits so negating the lowest int32_t cannot overflow. For
    // example, -19845 gives hours 19845/3600 = 5 and minutes 330 % 60 = 30, written "-0530".
    const int64_t magnitude = std::llabs(static_cast<int64_t>(offsetSeconds));
    char buffer[32];
    int length = std::snprintf(
        buffer, sizeof buffer, "%c%02lld%02lld", offsetSeconds < 0 ? '-' : '+',
        static_cast<long long>(magnitude / 3600), static_cast<long long>((magnitude / 60) % 60));
    // Seconds are appended only when they are not zero, so -19845 becomes "-053045" while -19800
    // stays "-0530".
    if (magnitude % 60 != 0) {
        length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                                "%02lld", static_cast<long long>(magnitude % 60));
    }
    os.write(buffer, length);
}

}  // namespace iCal
