/*
 * Derives the Google calendar id from a row's calendar URL by matching two fixed patterns, and
 * builds the current URL form from an id, so a former-form URL can be rewritten in the current
 * form.
 */
#include "store/User.h"

#include <boost/regex.hpp>

namespace Qmsy::DB {

namespace {

// The capture group of `pattern` when it matches the whole of `url`, else empty.
std::string calendarIdIn(const std::string& url, const boost::regex& pattern) {
    boost::smatch match;
    if (boost::regex_match(url, match, pattern)) {
        return match[1].str();
    }
    return std::string();
}

}  // namespace

bool User::isOAuth() const {
    switch (calendarAuthType_) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 50:
        case 51:
        case 100:
        case 101:
            return true;
        default:
            return false;
    }
}

std::string User::getGoogleCalendarId() const {
    // Each pattern is compiled once, on the first call, and shared by every later call.
    static const boost::regex former(FORMER_GOOGLE_CALDAV_URL_PATTERN, boost::regex::perl);
    static const boost::regex current(GOOGLE_CALDAV_URL_PATTERN, boost::regex::perl);
    std::string id = calendarIdIn(calendarUrl_, former);
    if (id.empty()) {
        id = calendarIdIn(calendarUrl_, current);
    }
    return id;
}

void User::setGoogleCalendarId(const std::string& calendarId) {
    calendarUrl_ = googleCalendarUrlOf(calendarId);
}

std::string User::getGoogleCalendarUrl() const {
    const std::string id = getGoogleCalendarId();
    // A former-form URL carrying id abc yields the current form with abc. A URL in neither form
    // yields empty, not the URL itself.
    return id.empty() ? std::string() : googleCalendarUrlOf(id);
}

std::string User::googleCalendarUrlOf(const std::string& calendarId) {
    std::string url = GOOGLE_CALDAV_URL_TEMPLATE;
    // The template holds one %s, which is replaced by the id without any escaping.
    url.replace(url.find("%s"), 2, calendarId);
    return url;
}

void User::clear() {
    *this = User();
}

}  // namespace Qmsy::DB
