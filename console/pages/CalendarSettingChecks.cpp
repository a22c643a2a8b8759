/*
 * Checks the calendar settings form values as plain strings. The predicates test one property
 * each, and the refusal functions run them in a fixed order, returning the message of the first
 * one that fails, or an empty string when all pass. authorityOf and startsWithIgnoringCase are the
 * helpers of the URL check.
 */
#include "console/pages/CalendarSettingChecks.h"

#include <cctype>

#include "console/FormText.h"
#include "console/Messages.h"

namespace Qmsy::CGI::Page::CalendarSettingChecks {

namespace {

// Where the authority of `url` begins (after "://") and ends (the first "/", "?" or "#").
bool authorityOf(const std::string& url, std::size_t& begin, std::size_t& end) {
    // When no "://" is found, begin and end are left untouched and false is returned.
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return false;
    }
    begin = scheme + 3;
    end = url.find_first_of("/?#", begin);
    if (end == std::string::npos) {
        end = url.size();
    }
    return true;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isAllowedCalendarId(const std::string& calendarId, const std::string& domains) {
    if (calendarId.empty() || domains.empty()) {
        return true;
    }
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = domains.find(',', begin);
        const std::string item =
            domains.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        // The size test keeps both compares inside the id.
        if (calendarId.size() >= item.size() &&
            (calendarId.compare(0, item.size(), item) == 0 ||
             calendarId.compare(calendarId.size() - item.size(), item.size(), item) == 0)) {
            return true;
        }
        if (comma == std::string::npos) {
            return false;
        }
        begin = comma + 1;
    }
}

bool isGoogleCalendarIdText(const std::string& calendarId) {
    for (const char c : calendarId) {
        // Bytes of 0x80 and above fall outside every range whether char is signed or not, so any
        // non-ASCII id is refused.
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '%' ||
                             c == '+' || c == '@' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool isCalDavUrl(const std::string& url) {
    if (!startsWithIgnoringCase(url, "http://") && !startsWithIgnoringCase(url, "https://")) {
        return false;
    }
    for (const char c : url) {
        // Bytes of 0x80 and above are let through here; only ASCII bytes must pass isVisibleAscii.
        if (static_cast<unsigned char>(c) < 0x80 && !isVisibleAscii(c)) {
            return false;
        }
    }
    std::size_t begin = 0;
    std::size_t end = 0;
    // The scheme test above guarantees a "://", so the result is not needed.
    authorityOf(url, begin, end);
    std::string host = url.substr(begin, end - begin);
    const std::size_t at = host.rfind('@');
    if (at != std::string::npos) {
        host.erase(0, at + 1);
    }
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        // A bracketed host needs a "]" after at least one byte: "[::1]" passes, "[]" and "[::1" do
        // not.
        return close != std::string::npos && close > 1;
    }
    return !host.empty() && host[0] != ':';
}

std::string googleCalendarIdRefusal(bool syncOn, const std::string& calendarId) {
    // With synchronisation off an empty id passes, since isGoogleCalendarIdText accepts the empty
    // string.
    if (syncOn && calendarId.empty()) {
        return Message::CALENDAR_ID_MISSING;
    }
    if (!isGoogleCalendarIdText(calendarId)) {
        return Message::CALENDAR_ID_UNUSABLE;
    }
    return std::string();
}

std::string domainRefusal(const std::string& calendarId, const std::string& domains) {
    if (!isAllowedCalendarId(calendarId, domains)) {
        return Message::fillText(Message::CALENDAR_ID_OUTSIDE_DOMAINS_FORMAT, domains);
    }
    return std::string();
}

std::string calDavRefusal(bool syncOn, const std::string& url, const std::string& calendarId,
                          bool requiresCalendarId) {
    if (syncOn && url.empty()) {
        return Message::CALENDAR_URL_MISSING;
    }
    // An empty URL is checked only for being missing, never for its form.
    if (!url.empty() && !isCalDavUrl(url)) {
        return Message::CALENDAR_URL_INVALID;
    }
    if (syncOn && calendarId.empty() && requiresCalendarId) {
        return Message::CALENDAR_ID_MISSING;
    }
    return std::string();
}

}  // namespace Qmsy::CGI::Page::CalendarSettingChecks
