/*
 * Implements the schedule test helpers. The listing helpers walk their containers in order, and
 * scheduleRequests reduces each logged request to a short text. PinnedTodayTest fixes the store
 * clock once its base fixture is set up.
 */
#include "tests/tamber/ScheduleTestSupport.h"

namespace QmsyTest {

Qmsy::Entity::HvTUser seededUser(const std::string& login) {
    Qmsy::Entity::HvTUser user;
    user.setLoginId(login);
    user.setPassword("pw");
    return user;
}

std::string keys(const std::map<std::string, Qmsy::Entity::HvTSchUser>& records) {
    std::string text;
    for (const auto& entry : records) {
        text += "[" + entry.first + "]";
    }
    return text;
}

iCal::CICalendarDateTime day(const std::string& text) {
    iCal::CICalendarDateTime date;
    // dateOnly is set before parse, so the value is flagged as a date without a time when the text
    // is read.
    date.dateOnly = true;
    date.parse(text);
    return date;
}

std::string joined(const std::set<std::string>& texts) {
    std::string text;
    for (const std::string& each : texts) {
        text += (text.empty() ? "" : " ") + each;
    }
    return text;
}

std::vector<std::string> scheduleRequests(const std::vector<picojson::object>& log) {
    const auto describe = [](const picojson::object& fields) {
        std::string text = fields.at("cmd").to_str();
        // A missing field is left out, so a command carrying only "date" prints as its name and
        // that date.
        for (const char* name : {"sid", "date", "proc"}) {
            if (fields.count(name) != 0) {
                text += " " + fields.at(name).to_str();
            }
        }
        return text;
    };
    std::vector<std::string> result;
    for (const auto& entry : log) {
        const std::string cmd = entry.at("cmd").to_str();
        // Logins are skipped so the list holds only the schedule traffic; a multicmd becomes one
        // text of its commands joined by ",".
        if (cmd == "certify") {
            continue;
        }
        std::string text;
        if (cmd == "multicmd") {
            for (const picojson::value& command : entry.at("commands").get<picojson::array>()) {
                text += (text.empty() ? "" : ",") + describe(command.get<picojson::object>());
            }
        } else {
            text = describe(entry.at("fields").get<picojson::object>());
        }
        result.push_back(text);
    }
    return result;
}

void PinnedTodayTest::SetUp() {
    StandinClientTest::SetUp();
    // The clock is pinned only after the base fixture's own setup has run.
    clock_.setMillis(APRIL_15_2024_NOON);
}

}  // namespace QmsyTest
