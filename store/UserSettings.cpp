/*
 * Holds one user_settings row. A zone set directly is kept to the four known zones, and is mapped
 * by fixed tables to a country label and a whole-hour UTC offset. The zone travels in the setting
 * column as a one-member JSON object through toJson and fromJson. Construction and clear() give id
 * 0, users id 0 and Asia/Tokyo.
 */
#include "store/UserSettings.h"

#include <picojson.h>

#include "runtime/Logger.h"

namespace Qmsy::DB {

const std::string UserSettings::DEFAULT_TIMEZONE = ASIA_TOKYO;
// "タイ"
const std::string UserSettings::LABEL_THAILAND = "\x83\x5e\x83\x43";
// "マレーシア"
const std::string UserSettings::LABEL_MALAYSIA = "\x83\x7d\x83\x8c\x81\x5b\x83\x56\x83\x41";
// "日本"
const std::string UserSettings::LABEL_JAPAN = "\x93\xfa\x96\x7b";

// The integer members have no initialisers, so clear() is what gives a new row defined values.
UserSettings::UserSettings() {
    clear();
}

void UserSettings::setTimezone(const std::string& timezone) {
    // Exact comparison: "asia/tokyo", or a name with a trailing space, matches none and falls to
    // Asia/Tokyo.
    for (const char* zone : {ASIA_BANGKOK, ASIA_KUCHING, ASIA_KUALA_LUMPUR, ASIA_TOKYO}) {
        if (timezone == zone) {
            timezone_ = timezone;
            return;
        }
    }
    timezone_ = ASIA_TOKYO;
}

std::vector<std::string> UserSettings::getTimezoneList() {
    return {ASIA_BANGKOK, ASIA_KUCHING, ASIA_KUALA_LUMPUR, ASIA_TOKYO};
}

const std::string& UserSettings::getTimezoneLabel(const std::string& timezone) {
    if (timezone == ASIA_BANGKOK) {
        return LABEL_THAILAND;
    }
    if (timezone == ASIA_KUCHING || timezone == ASIA_KUALA_LUMPUR) {
        return LABEL_MALAYSIA;
    }
    return LABEL_JAPAN;
}

// Fixed hours per zone, not looked up in a zone database; Asia/Kuching and Asia/Kuala_Lumpur both
// give 8.
int32_t UserSettings::getUtcOffsetHoursOf(const std::string& timezone) {
    if (timezone == ASIA_BANGKOK) {
        return 7;
    }
    if (timezone == ASIA_KUCHING || timezone == ASIA_KUALA_LUMPUR) {
        return 8;
    }
    return 9;
}

int32_t UserSettings::getNegatedUtcOffsetHoursOf(const std::string& timezone) {
    return -getUtcOffsetHoursOf(timezone);
}

std::string UserSettings::toJson() const {
    picojson::object setting;
    setting[TIMEZONE_KEY] = picojson::value(timezone_);
    return picojson::value(setting).serialize();
}

// Stored without setTimezone, so a column holding "Europe/Paris" keeps that zone. Its offset then
// falls to 9 and its label to LABEL_JAPAN.
void UserSettings::fromJson(const std::string& json) {
    picojson::value parsed;
    const std::string error = picojson::parse(parsed, json);
    if (!error.empty()) {
        Logger::warn("json parse error: " + error, "", 0);
        return;
    }
    if (!parsed.is<picojson::object>()) {
        return;
    }
    const picojson::object& setting = parsed.get<picojson::object>();
    const auto member = setting.find(TIMEZONE_KEY);
    if (member != setting.end() && member->second.is<std::string>()) {
        timezone_ = member->second.get<std::string>();
    }
}

void UserSettings::clear() {
    id_ = 0;
    usersId_ = 0;
    // The literal rather than DEFAULT_TIMEZONE, which may not be built yet during static
    // initialisation.
    timezone_ = ASIA_TOKYO;
}

}  // namespace Qmsy::DB
