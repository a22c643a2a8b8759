/*
 * Finds a second name for the loopback address: the machine's host name, kept only when it is not
 * "localhost" and one of its resolved addresses is 127.0.0.1. Any lookup failure gives the empty
 * string.
 */
#include "tests/support/HostNames.h"

#include <Poco/Exception.h>
#include <Poco/Net/DNS.h>
#include <Poco/Net/HostEntry.h>
#include <unistd.h>

namespace QmsyTest {

std::string otherLoopbackName() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
    // cut short.
    if (gethostname(name, sizeof name - 1) != 0 || std::string(name) == "localhost") {
        return std::string();
    }
    try {
        const Poco::Net::HostEntry entry = Poco::Net::DNS::hostByName(name);
        for (const auto& address : entry.addresses()) {
            if (address.toString() == "127.0.0.1") {
                return name;
            }
        }
    } catch (const Poco::Exception&) {
    }
    return std::string();
}

}  // namespace QmsyTest
