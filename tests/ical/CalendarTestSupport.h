// Helpers for the tests of whole calendars: calendars read from lines, and their written text.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "ical/CICalendar.h"

namespace QmsyTest {

// The lines joined with CR LF, each ended by one.
inline std::string crlf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A new calendar that has read `text`; `parsed` receives the reader's answer.
inline std::unique_ptr<iCal::CICalendar> readCalendar(const std::string& text,
                                                      bool* parsed = nullptr) {
    auto calendar = std::make_unique<iCal::CICalendar>();
    std::istringstream input(text);
    const bool result = calendar->parse(input);
    if (parsed != nullptr) {
        *parsed = result;
    }
    return calendar;
}

inline std::string writtenCalendar(iCal::CICalendar& calendar, bool withPrivate = false) {
    std::ostringstream os;
    calendar.generate(os, withPrivate);
    return os.str();
}

// The US-Eastern zone with the daylight-saving dates used before 2007, as TEXT lines
// inside a calendar.
inline std::string usEasternCalendar(const char* tzid = "US-Eastern") {
    return crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VTIMEZONE"}) + "TZID:" + tzid + "\r\n" +
           crlf({"BEGIN:STANDARD", "DTSTART:19671029T020000",
                 "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "TZOFFSETFROM:-0400",
                 "TZOFFSETTO:-0500", "TZNAME:EST", "END:STANDARD", "BEGIN:DAYLIGHT",
                 "DTSTART:19870405T020000", "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=4",
                 "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400", "TZNAME:EDT", "END:DAYLIGHT",
                 "END:VTIMEZONE", "END:VCALENDAR"});
}

}  // namespace QmsyTest
