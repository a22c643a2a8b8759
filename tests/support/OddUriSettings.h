// The odd forms of a URI setting whose password must stay out of a client's log and messages.
#pragma once

#include <string>
#include <vector>

namespace QmsyTest {

struct OddUriSetting {
    std::string lines;   // the settings
    std::string logged;  // what the log holds of the URI
    std::string thrown;  // the beginning of the text the client's construction throws, "" for none
};

// HOST_URI without a scheme, with "/" or "@" in its password, with its password where the port
// would be, and HV_PROXY_URI with "/" in its password, for a client of `host` whose error line
// of a scheme it cannot use begins `invalidLine`. Every password holds "Qz9".
std::vector<OddUriSetting> oddUriSettings(const std::string& host, const std::string& invalidLine);

// Checks what a client built on `setting` wrote (`log`) and threw (`thrown`, "" for nothing):
// the URI masked as expected and no piece of the password.
void expectPasswordKeptOut(const OddUriSetting& setting, const std::string& log,
                           const std::string& thrown);

}  // namespace QmsyTest
