// The checks of the calendar settings form that need nothing but the posted values and the
// Google domain setting: no service, no request, no stored row.
#pragma once

#include <string>

namespace Qmsy::CGI::Page::CalendarSettingChecks {

// Allowed when the id or `domains` is empty, or when one of the comma-separated items of
// `domains` (not trimmed; an empty item counts) begins or ends the id, bytes compared.
bool isAllowedCalendarId(const std::string& calendarId, const std::string& domains);
// Letters, digits and ". _ % + @ -" only (the empty id too): the synchronisation program
// puts the id into URLs.
bool isGoogleCalendarIdText(const std::string& calendarId);
// "http://" or "https://" (any case) with a host, no blank or control byte.
bool isCalDavUrl(const std::string& url);

// The refusal (MS932) of the Google calendar id of a form posted with synchronisation on
// (`syncOn`) or off, before the domain rule: Message::CALENDAR_ID_MISSING for an empty id with
// synchronisation on, then Message::CALENDAR_ID_UNUSABLE for an id that isGoogleCalendarIdText
// refuses. Empty when the id passes.
std::string googleCalendarIdRefusal(bool syncOn, const std::string& calendarId);
// The refusal (MS932) of a Google calendar id that the domain setting `domains` does not allow
// (isAllowedCalendarId): Message::CALENDAR_ID_OUTSIDE_DOMAINS_FORMAT filled with the whole
// setting. Empty when the id is allowed.
std::string domainRefusal(const std::string& calendarId, const std::string& domains);
// The refusal (MS932) of a CalDAV target, the first of: Message::CALENDAR_URL_MISSING for an
// empty URL with synchronisation on; Message::CALENDAR_URL_INVALID for a URL that isCalDavUrl
// refuses; Message::CALENDAR_ID_MISSING for an empty calendar id with synchronisation on when
// the page requires one (`requiresCalendarId`). Empty when the target passes.
std::string calDavRefusal(bool syncOn, const std::string& url, const std::string& calendarId,
                          bool requiresCalendarId);

}  // namespace Qmsy::CGI::Page::CalendarSettingChecks
