// One row of table user: a user's calendar account, the target of the synchronisation.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The calendar account: a Google calendar, held as a URL of Google's CalDAV interface that
// carries the calendar id, or any CalDAV calendar with its URL, user name and password. The
// CalDAV password is stored as it is, for the synchronisation program; it is never logged.
class User : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "user";

    // The status of the row the system uses.
    static constexpr int32_t STATUS_CURRENT = 10;

    // calendar_auth_type: no authentication, basic authentication, Google OAuth 2.0.
    static constexpr int32_t AUTH_TYPE_NONE = 0;
    static constexpr int32_t AUTH_TYPE_BASIC = 1;
    static constexpr int32_t AUTH_TYPE_GOOGLE_OAUTH = 5;

    // The Google CalDAV URL the system writes, with the calendar id in place of "%s", and
    // the pattern that recognises it (group 1 is the calendar id).
    static constexpr char GOOGLE_CALDAV_URL_TEMPLATE[] =
        "https://apidata.googleusercontent.com/caldav/v2/%s/events/";
    static constexpr char GOOGLE_CALDAV_URL_PATTERN[] =
        "https:\\/\\/apidata\\.googleusercontent\\.com\\/caldav\\/v2\\/([^\\/]+)\\/events\\/";
    // The pattern of the former Google CalDAV URL, recognised on reading only.
    static constexpr char FORMER_GOOGLE_CALDAV_URL_PATTERN[] =
        "https:\\/\\/www\\.google\\.com\\/calendar\\/dav\\/([^\\/]+)\\/events\\/";

    User() = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    const std::string& getCalendarUrl() const { return calendarUrl_; }
    void setCalendarUrl(const std::string& calendarUrl) { calendarUrl_ = calendarUrl; }
    int32_t getCalendarAuthType() const { return calendarAuthType_; }
    void setCalendarAuthType(int32_t calendarAuthType) { calendarAuthType_ = calendarAuthType; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }
    // The user name of basic authentication.
    const std::string& getCalendarId() const { return calendarId_; }
    void setCalendarId(const std::string& calendarId) { calendarId_ = calendarId; }
    // The password of basic authentication, in plain text.
    const std::string& getCalendarPassword() const { return calendarPassword_; }
    void setCalendarPassword(const std::string& password) { calendarPassword_ = password; }

    // True for the OAuth kinds 2, 3, 4, 5, 50, 51, 100 and 101.
    bool isOAuth() const;
    // The Google calendar id in the calendar URL (former form first, then the current one;
    // the whole URL must match, letters in the same case), as it is written there; empty
    // when the URL is in neither form.
    std::string getGoogleCalendarId() const;
    // Sets the calendar URL to the current Google form with `calendarId` put in unchanged.
    void setGoogleCalendarId(const std::string& calendarId);
    // The current Google form of the calendar id in the calendar URL; empty when there is none.
    std::string getGoogleCalendarUrl() const;

    // Every number 0, every text empty.
    void clear();

    // `calendarId` put into the current Google form unchanged.
    static std::string googleCalendarUrlOf(const std::string& calendarId);

  private:
    int32_t id_ = 0;
    int32_t status_ = 0;
    int32_t usersId_ = 0;
    std::string calendarUrl_;
    int32_t calendarAuthType_ = 0;
    int32_t versionNo_ = 0;
    std::string calendarId_;
    std::string calendarPassword_;
};

}  // namespace Qmsy::DB
