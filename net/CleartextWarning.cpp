/*
 * Decides whether a host is this machine and logs a cleartext warning for any other host; the
 * warning only needs the loopback test.
 */
#include "net/CleartextWarning.h"

#include <Poco/Net/IPAddress.h>
#include <Poco/String.h>

#include "runtime/Logger.h"

namespace Qmsy::Outbound {

bool isLoopbackHost(const std::string& host) {
    std::string name = host;
    // Strips the brackets of an IPv6 literal, so "[::1]" is parsed as "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    if (Poco::icompare(name, "localhost") == 0) {
        return true;
    }
    Poco::Net::IPAddress address;
    // A name that is neither "localhost" nor an IP address counts as another machine and gets the
    // warning.
    return Poco::Net::IPAddress::tryParse(name, address) && address.isLoopback();
}

void warnOfCleartextCredentials(const std::string& connection, const std::string& host) noexcept {
    try {
        if (!isLoopbackHost(host)) {
            Logger::warn(Logger::shorten(connection) +
                         ": no TLS to another machine; the credentials travel in clear.");
        }
    } catch (...) {
        // Only a warning: an allocation failure drops it.
    }
}

}  // namespace Qmsy::Outbound
