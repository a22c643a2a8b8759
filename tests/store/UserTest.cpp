/*
 * Tests how the user row reads and writes the Google Calendar CalDAV address, and which auth kinds
 * count as OAuth. A calendar id is recognised only in URLs built exactly from one of two fixed
 * prefixes, the current one and the former one, followed by the id and a trailing events segment.
 * The current-form getter rewrites the former prefix to the current one.
 */
#include "store/User.h"

#include <gtest/gtest.h>

namespace {

using Qmsy::DB::User;

constexpr char CURRENT[] = "https://apidata.googleusercontent.com/caldav/v2/";
constexpr char FORMER[] = "https://www.google.com/calendar/dav/";

TEST(UserTest, GoogleCalendarIdOfEachUrlForm) {
    const std::string me = "me@example.com";
    const struct {
        std::string url;
        std::string id;   // getGoogleCalendarId
        std::string now;  // getGoogleCalendarUrl
    } cases[] = {
        {CURRENT + me + "/events/", me, CURRENT + me + "/events/"},
        {FORMER + me + "/events/", me, CURRENT + me + "/events/"},
        {CURRENT + std::string("abc%40group.calendar.google.com/events/"),
         "abc%40group.calendar.google.com",
         CURRENT + std::string("abc%40group.calendar.google.com/events/")},
        {CURRENT + me + "/events", "", ""},
        {FORMER + me + "/events", "", ""},
        {"http://apidata.googleusercontent.com/caldav/v2/" + me + "/events/", "", ""},
        {"http://www.google.com/calendar/dav/" + me + "/events/", "", ""},
        {"https://APIDATA.googleusercontent.com/caldav/v2/" + me + "/events/", "", ""},
        {"https://www.GOOGLE.com/calendar/dav/" + me + "/events/", "", ""},
        {CURRENT + me + "/events/?ctz=Asia/Tokyo", "", ""},
        {CURRENT + me + "/events/more/", "", ""},
        {std::string(" ") + CURRENT + me + "/events/", "", ""},
        {"https://apidataxgoogleusercontent.com/caldav/v2/" + me + "/events/", "", ""},
        {CURRENT + std::string("/events/"), "", ""},
        {"https://caldav.example.com/cal/" + me + "/", "", ""},
        {"", "", ""},
    };
    // Any variation makes both getters return empty: a missing trailing slash, http, changed case,
    // a query, an extra segment, a leading space or an empty id. getCalendarUrl returns the stored
    // text unchanged in every case.
    for (const auto& c : cases) {
        User row;
        row.setCalendarUrl(c.url);
        EXPECT_EQ(c.id, row.getGoogleCalendarId()) << c.url;
        EXPECT_EQ(c.now, row.getGoogleCalendarUrl()) << c.url;
        EXPECT_EQ(c.url, row.getCalendarUrl());
    }
}

TEST(UserTest, SetGoogleCalendarIdWritesTheCurrentFormUnchecked) {
    User row;
    row.setCalendarAuthType(User::AUTH_TYPE_GOOGLE_OAUTH);
    row.setGoogleCalendarId("me@example.com");
    EXPECT_EQ("https://apidata.googleusercontent.com/caldav/v2/me@example.com/events/",
              row.getCalendarUrl());
    // Setting the id rewrites only the URL; the auth type set before is unchanged.
    EXPECT_EQ(User::AUTH_TYPE_GOOGLE_OAUTH, row.getCalendarAuthType());

    const struct {
        std::string id;
        std::string url;
    } unchecked[] = {
        {"", "https://apidata.googleusercontent.com/caldav/v2//events/"},
        {"a/b", "https://apidata.googleusercontent.com/caldav/v2/a/b/events/"},
        {"%s%d", "https://apidata.googleusercontent.com/caldav/v2/%s%d/events/"},
    };
    // The id is pasted into the URL without checks, so empty text, a slash or format characters go
    // in verbatim.
    for (const auto& c : unchecked) {
        row.setGoogleCalendarId(c.id);
        EXPECT_EQ(c.url, row.getCalendarUrl()) << c.id;
    }
    // Such URLs do not read back: an empty id or one containing a slash gives an empty id from the
    // getter.
    row.setGoogleCalendarId("");
    EXPECT_EQ("", row.getGoogleCalendarId());
    row.setGoogleCalendarId("a/b");
    EXPECT_EQ("", row.getGoogleCalendarId());
}

TEST(UserTest, OAuthKinds) {
    // The OAuth kinds are 2 to 5, 50, 51, 100 and 101; the values on either side of each run are
    // not.
    for (int32_t kind : {2, 3, 4, 5, 50, 51, 100, 101}) {
        User row;
        row.setCalendarAuthType(kind);
        EXPECT_TRUE(row.isOAuth()) << kind;
    }
    for (int32_t kind : {-1, 0, 1, 6, 49, 52, 99, 102}) {
        User row;
        row.setCalendarAuthType(kind);
        EXPECT_FALSE(row.isOAuth()) << kind;
    }
}

TEST(UserTest, ClearEmptiesEveryField) {
    User row;
    row.setId(3);
    row.setStatus(10);
    row.setUsersId(4);
    row.setCalendarUrl("u");
    row.setCalendarAuthType(5);
    row.setVersionNo(2);
    row.setCalendarId("i");
    row.setCalendarPassword("p");
    row.clear();
    // Summing the numeric fields and joining the strings checks in one assertion that each field
    // set above is back to zero or empty.
    EXPECT_EQ(0, row.getId() + row.getStatus() + row.getUsersId() + row.getCalendarAuthType() +
                     row.getVersionNo());
    EXPECT_EQ("", row.getCalendarUrl() + row.getCalendarId() + row.getCalendarPassword());
}

}  // namespace
