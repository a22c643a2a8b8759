// One row of table user_settings: a user's time zone, kept as a JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The user's settings. The only setting is the time zone, one of four zones; the setting
// column holds {"timezone":"<zone>"} as picojson writes it ("/" written as "\/").
class UserSettings : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "user_settings";
    static constexpr char TIMEZONE_KEY[] = "timezone";

    static constexpr char ASIA_BANGKOK[] = "Asia/Bangkok";
    static constexpr char ASIA_KUCHING[] = "Asia/Kuching";
    static constexpr char ASIA_KUALA_LUMPUR[] = "Asia/Kuala_Lumpur";
    static constexpr char ASIA_TOKYO[] = "Asia/Tokyo";
    static const std::string DEFAULT_TIMEZONE;

    // The country labels of the zones, MS932: "タイ", "マレーシア", "日本".
    static const std::string LABEL_THAILAND;
    static const std::string LABEL_MALAYSIA;
    static const std::string LABEL_JAPAN;

    UserSettings();

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    const std::string& getTimezone() const { return timezone_; }
    // The zone becomes `timezone` when it is one of the four zones (compared byte for
    // byte), else the default "Asia/Tokyo".
    void setTimezone(const std::string& timezone);

    // The four zones: Asia/Bangkok, Asia/Kuching, Asia/Kuala_Lumpur, Asia/Tokyo.
    static std::vector<std::string> getTimezoneList();
    // The zone's label (MS932); "日本" for any name outside the list.
    static const std::string& getTimezoneLabel(const std::string& timezone);
    // The zone's offset from UTC in hours: 7, 8 or 9 (9 for any name outside the list).
    static int32_t getUtcOffsetHoursOf(const std::string& timezone);
    static int32_t getNegatedUtcOffsetHoursOf(const std::string& timezone);

    int32_t getUtcOffsetHours() const { return getUtcOffsetHoursOf(timezone_); }
    int32_t getNegatedUtcOffsetHours() const { return getNegatedUtcOffsetHoursOf(timezone_); }
    // The zone's label (getTimezoneLabel). For tests only.
    const std::string& getLabel() const { return getTimezoneLabel(timezone_); }

    // The setting column's text for the row.
    std::string toJson() const;
    // Sets the zone from a setting column's text, unchanged (not checked against the list).
    // A text that does not parse is logged at warn level and leaves the zone as it was, as
    // does valid JSON without a string member "timezone". Never throws.
    void fromJson(const std::string& json);

    // id 0, users id 0, the default zone.
    void clear();

  private:
    int32_t id_;
    int32_t usersId_;
    std::string timezone_;
};

}  // namespace Qmsy::DB
