// The names of the properties the components read and write.
#pragma once

namespace iCal::detail {

// RFC 5545 property names as written in content lines; these four identify a component and order
// its revisions.
inline constexpr const char* UID = "UID";
inline constexpr const char* DTSTAMP = "DTSTAMP";
inline constexpr const char* SEQUENCE = "SEQUENCE";
inline constexpr const char* LAST_MODIFIED = "LAST-MODIFIED";
// RFC 5545 ends an event by DTEND or DURATION and a to-do by DUE or DURATION.
inline constexpr const char* DTSTART = "DTSTART";
inline constexpr const char* DTEND = "DTEND";
inline constexpr const char* DURATION = "DURATION";
inline constexpr const char* DUE = "DUE";
// RECURRENCE-ID names the instance an override replaces; RRULE and RDATE add instances, EXRULE and
// EXDATE remove them.
inline constexpr const char* RECURRENCE_ID = "RECURRENCE-ID";
inline constexpr const char* RRULE = "RRULE";
inline constexpr const char* RDATE = "RDATE";
inline constexpr const char* EXRULE = "EXRULE";
inline constexpr const char* EXDATE = "EXDATE";
// Descriptive and scheduling properties, copied as text or small values.
inline constexpr const char* SUMMARY = "SUMMARY";
inline constexpr const char* DESCRIPTION = "DESCRIPTION";
inline constexpr const char* LOCATION = "LOCATION";
inline constexpr const char* TRANSP = "TRANSP";
inline constexpr const char* STATUS = "STATUS";
inline constexpr const char* PRIORITY = "PRIORITY";
inline constexpr const char* PERCENT_COMPLETE = "PERCENT-COMPLETE";
inline constexpr const char* COMPLETED = "COMPLETED";
// The alarm properties of a VALARM: what it does, when it fires and how often it repeats.
inline constexpr const char* ACTION = "ACTION";
inline constexpr const char* TRIGGER = "TRIGGER";
inline constexpr const char* REPEAT = "REPEAT";
inline constexpr const char* ATTENDEE = "ATTENDEE";

}  // namespace iCal::detail
