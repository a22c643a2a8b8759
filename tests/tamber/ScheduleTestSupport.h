// Helpers of the groupware client's schedule tests: users of the standard seed, days, record
// listings, the schedule requests of the stand-in's log, and a fixture whose today is fixed.
#pragma once

#include <picojson.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/tamber/entity/HvTSchUser.h"
#include "client/tamber/entity/HvTUser.h"
#include "runtime/CICalendarDateTime.h"
#include "tests/tamber/TamberFixture.h"

namespace QmsyTest {

// The user `login` of standardSeed, with its password and no session.
Qmsy::Entity::HvTUser seededUser(const std::string& login);

// "[id]" for each record, in key order.
std::string keys(const std::map<std::string, Qmsy::Entity::HvTSchUser>& records);

// The date only of a YYYYMMDD text.
iCal::CICalendarDateTime day(const std::string& text);

// The texts in set order, joined by a blank.
std::string joined(const std::set<std::string>& texts);

// One text per request of `log` but the logins: its command, or the commands of a multicmd
// joined by ",", each followed by its "sid", "date" and "proc" where it has them.
std::vector<std::string> scheduleRequests(const std::vector<picojson::object>& log);

// Milliseconds since the epoch of 2024-04-15 12:00 UTC.
inline constexpr int64_t APRIL_15_2024_NOON = 1713182400000;

// A stand-in client test whose today, the store's clock, is 2024-04-15 (12:00 UTC): the
// synchronisation period runs from 2024-03-15 to 2024-07-15.
class PinnedTodayTest : public StandinClientTest {
  protected:
    void SetUp() override;
};

}  // namespace QmsyTest
