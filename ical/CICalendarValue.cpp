/*
 * Maps a value type code to a fresh value object of the right class, and renders any value as a
 * string through its own generate.
 */
#include "ical/CICalendarValue.h"

#include <sstream>

#include "ical/CICalendarCalAddressValue.h"
#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarDummyValue.h"
#include "ical/CICalendarDurationValue.h"
#include "ical/CICalendarIntegerValue.h"
#include "ical/CICalendarPeriodValue.h"
#include "ical/CICalendarRecurrenceValue.h"
#include "ical/CICalendarTextValue.h"
#include "ical/CICalendarURIValue.h"
#include "ical/CICalendarUTCOffsetValue.h"

namespace iCal {

CICalendarValue::~CICalendarValue() = default;

// Codes without a class of their own, such as BINARY (0), FLOAT (6) or an out-of-range 99, reach
// the default branch.
std::unique_ptr<CICalendarValue> CICalendarValue::createForType(int type) {
    switch (type) {
        case CAL_ADDRESS:
            return std::make_unique<CICalendarCalAddressValue>();
        case DATE:
        case DATE_TIME:
            return std::make_unique<CICalendarDateTimeValue>();
        case DURATION:
            return std::make_unique<CICalendarDurationValue>();
        case INTEGER:
            return std::make_unique<CICalendarIntegerValue>();
        case PERIOD:
            return std::make_unique<CICalendarPeriodValue>();
        case RECUR:
            return std::make_unique<CICalendarRecurrenceValue>();
        case TEXT:
            return std::make_unique<CICalendarTextValue>();
        case URI:
            return std::make_unique<CICalendarURIValue>();
        case UTC_OFFSET:
            return std::make_unique<CICalendarUTCOffsetValue>();
        default:
            return std::make_unique<CICalendarDummyValue>(type);
    }
}

std::string CICalendarValue::getText() const {
    // The text is built through an ostringstream, so it is exactly what generate writes, with
    // nothing added.
    std::ostringstream os;
    generate(os);
    return os.str();
}

}  // namespace iCal
