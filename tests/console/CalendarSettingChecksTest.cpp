// The checks of the calendar settings form, one row per posted target.
#include "console/pages/CalendarSettingChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/console/ConsoleFixture.h"

namespace {

namespace Checks = Qmsy::CGI::Page::CalendarSettingChecks;
using QmsyTest::DAV_URL;
using QmsyTest::sjis;

constexpr bool SYNC = true;
constexpr bool STOP = false;
constexpr bool REQUIRED = true;  // the user's own page: a CalDAV target needs a calendar id

struct Case {
    bool google;
    bool syncOn;
    const char* url;         // CalDAV
    const char* calendarId;  // the Google calendar id, or the CalDAV one
    const char* domains;     // Google
    bool requiresId;         // CalDAV
    std::string refusal;     // MS932; empty when the target passes
};

Case google(bool syncOn, const char* id, const char* domains, const std::string& refusal) {
    return {true, syncOn, "", id, domains, false, refusal};
}
Case calDav(bool syncOn, const char* url, const char* id, bool requiresId,
            const std::string& refusal) {
    return {false, syncOn, url, id, "", requiresId, refusal};
}

// The checks in the order the page runs them: for Google the id's text, then the domain rule.
std::string refusalOf(const Case& c) {
    if (!c.google) {
        return Checks::calDavRefusal(c.syncOn, c.url, c.calendarId, c.requiresId);
    }
    const std::string refusal = Checks::googleCalendarIdRefusal(c.syncOn, c.calendarId);
    return refusal.empty() ? Checks::domainRefusal(c.calendarId, c.domains) : refusal;
}

TEST(CalendarSettingChecksTest, EachTargetIsRefusedWithTheFirstCheckItFails) {
    const std::string idMissing = sjis("カレンダーIDが入力されていません。");
    const std::string unusable = sjis("指定されたカレンダーIDは使用できません。");
    const std::string urlMissing = sjis("カレンダーURLが入力されていません。");
    const std::string urlInvalid = sjis("カレンダーURLが正しくありません。");
    const auto outside = [](const std::string& domains) {
        return sjis("指定されたカレンダーIDは使用できません。「" + domains +
                    "」が含まれるカレンダー ID を指定してください。");
    };
    const Case cases[] = {
        // Google: an id with synchronisation on, then its bytes, then the domain rule.
        google(SYNC, "", "", idMissing),
        google(SYNC, "", "example.com", idMissing),
        google(STOP, "", "example.com", ""),
        google(SYNC, "a.b_c%d+e-f@example.com", "", ""),
        google(STOP, "a/b@example.com", "example.com", unusable),
        google(STOP, "a@example.com\"><script>", "", unusable),
        google(STOP, "a b@example.com", "", unusable),
        google(STOP, "\xe5\xb1\xb1@example.com", "", unusable),
        google(SYNC, "x@other.test", "example.com,corp.test", outside("example.com,corp.test")),
        // The domain rule: an item begins or ends the id, bytes compared, items not trimmed.
        google(SYNC, "a@example.com", "", ""),
        google(SYNC, "a@example.com", "example.com", ""),
        google(SYNC, "example.com-team@group.test", "example.com", ""),
        google(SYNC, "a@corp.test", "example.com,corp.test", ""),
        google(SYNC, "a@other.test", "example.com,corp.test", outside("example.com,corp.test")),
        google(SYNC, "a@EXAMPLE.COM", "example.com", outside("example.com")),
        google(SYNC, "a@other.test", "example.com,", ""),
        google(SYNC, "a@other.test", ",example.com", ""),
        google(SYNC, "a@other.test", "example.com,,corp.test", ""),
        google(SYNC, "a@example.com", " example.com", outside(" example.com")),
        google(SYNC, "x", "example.com", outside("example.com")),
        // CalDAV: a URL with synchronisation on, then its form, then a calendar id.
        calDav(SYNC, "", "", REQUIRED, urlMissing),
        calDav(SYNC, "", "dav-user", !REQUIRED, urlMissing),
        calDav(STOP, "", "", REQUIRED, ""),
        calDav(SYNC, DAV_URL, "", REQUIRED, idMissing),
        calDav(SYNC, DAV_URL, "", !REQUIRED, ""),
        calDav(STOP, DAV_URL, "", REQUIRED, ""),
        calDav(SYNC, DAV_URL, "dav-user", REQUIRED, ""),
        calDav(SYNC, "javascript:alert(1)", "", REQUIRED, urlInvalid),
        calDav(STOP, "ftp://dav.test/", "", REQUIRED, urlInvalid),
        calDav(STOP, "https://", "u", REQUIRED, urlInvalid),
        calDav(STOP, "HTTP://Dav.Test", "u", REQUIRED, ""),
        calDav(STOP, "https://dav.test/a b", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://dav.test/\x01", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://dav.test/\x7f", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://dav.test/\xe3\x81\x82", "u", REQUIRED, ""),
        calDav(STOP, "https://me:secret@dav.test/c/", "u", REQUIRED, ""),
        calDav(STOP, "https://me@/c/", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://[::1]:8443/c/", "u", REQUIRED, ""),
        calDav(STOP, "https://[]/c/", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://[::1/c/", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://:8443/c/", "u", REQUIRED, urlInvalid),
        calDav(STOP, "https://dav.test:8443?x", "u", REQUIRED, ""),
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.refusal, refusalOf(c))
            << (c.google ? "google " : "caldav ") << (c.syncOn ? "sync " : "stop ") << "[" << c.url
            << "] [" << c.calendarId << "] [" << c.domains << "]"
            << (c.requiresId ? " id required" : "");
    }
}

}  // namespace
