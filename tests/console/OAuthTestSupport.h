// What the tests of the Google authorisation through the relay share: a relay key, the
// relay's side of the cipher, and a calendar account to authorise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Qmsy::DB {
class User;
}

namespace QmsyTest {

// The relay key of the tests' INI files, and the settings lines that name the relay (for
// ConsoleTest::writeSettings).
extern const char* const RELAY_KEY;
extern const char* const RELAY_URL;
std::string relaySettings();

// A token as it reaches the console: the JSON enciphered with `key`, in Base64 on one line,
// the query's percent-decoding already applied.
std::string tokenOf(const std::string& json, const std::string& key = RELAY_KEY);
// The callback a relay URL carries: its state percent-decoded, Base64-decoded and deciphered
// with `key`; empty when the URL has no state.
std::string callbackOf(const std::string& relayUrl, const std::string& key = RELAY_KEY);
// A full token JSON of the relay, hand-over `n`.
std::string tokenJson(int n = 1);

// The stored calendar account of users row `usersId` (status 10, a CalDAV URL), read back.
std::shared_ptr<Qmsy::DB::User> seedCalendarAccount(int32_t usersId, int32_t authType = 1);
// The same with the Google target GOOGLE_CALENDAR_ID in place of the CalDAV URL: the form
// then offers the authorisation link.
std::shared_ptr<Qmsy::DB::User> seedGoogleAccount(int32_t usersId);
extern const char* const GOOGLE_CALENDAR_ID;

}  // namespace QmsyTest
