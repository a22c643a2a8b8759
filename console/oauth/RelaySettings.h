// Where the OAuth relay is and the key the console shares with it.
#pragma once

#include <cstddef>
#include <string>

namespace Qmsy::OAuth {

// The relay's settings, section SETTINGS of the program's INI file, read anew at every
// read(): OAUTH_RELAY_URL, the relay's base URL ("http://" or "https://", a host, perhaps a
// port and a path, no trailing slash, no query, no blank or control byte), and
// OAUTH_RELAY_KEY, exactly 16 bytes, the AES key and counter block of the state and of the
// token. Neither has a default. The key is a secret: never logged or shown.
struct RelaySettings {
    static constexpr char URL_KEY[] = "OAUTH_RELAY_URL";
    static constexpr char KEY_KEY[] = "OAUTH_RELAY_KEY";
    static constexpr std::size_t KEY_LENGTH = 16;

    std::string baseUrl;
    std::string key;

    // Fills `settings`; false, with one error line naming the setting (never the key's
    // value), when a setting is missing or malformed. Never throws.
    static bool read(RelaySettings& settings);
    // Whether `url` is a base URL as described above.
    static bool isBaseUrl(const std::string& url);
};

}  // namespace Qmsy::OAuth
