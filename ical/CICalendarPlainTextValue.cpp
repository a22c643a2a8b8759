/*
 * Shared text storage for the text-like values; the subclass's getType decides whether TEXT
 * escaping applies when reading and writing.
 */
#include "ical/CICalendarPlainTextValue.h"

#include "ical/TextEscaping.h"
#include "ical/detail/ValueText.h"

namespace iCal {

CICalendarPlainTextValue::CICalendarPlainTextValue() = default;

CICalendarPlainTextValue::CICalendarPlainTextValue(const std::string& value) : text(value) {}

CICalendarPlainTextValue::~CICalendarPlainTextValue() = default;

void CICalendarPlainTextValue::parse(const std::string& value) {
    // getType comes from the subclass, so `text` holds unescaped text for TEXT and the raw text
    // for URI or CAL-ADDRESS.
    text = getType() == TEXT ? unescapeText(value) : value;
}

void CICalendarPlainTextValue::generate(std::ostream& os) const {
    if (getType() == TEXT) {
        writeEscapedText(os, text);
    } else {
        detail::writeWithoutControls(os, text);
    }
}

}  // namespace iCal
