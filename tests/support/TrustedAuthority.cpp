/*
 * Sets the two trust variables for the object's lifetime. Each variable's prior value and presence
 * are saved first, so the destructor can restore or unset it, and the client TLS context is
 * rebuilt after each change.
 */
#include "tests/support/TrustedAuthority.h"

#include <cstdlib>
#include <utility>

#include "net/TlsContext.h"

namespace QmsyTest {

TrustedAuthority::TrustedAuthority(const std::string& caFile, const std::string& certDir) {
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"SSL_CERT_FILE", caFile},
                                      {"SSL_CERT_DIR", certDir}}) {
        const char* old = std::getenv(name.c_str());
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Rebuilt after the environment changes so that the context reads the new trust.
    Qmsy::Outbound::resetClientTlsForTesting();
}

TrustedAuthority::~TrustedAuthority() {
    for (const auto& saved : saved_) {
        if (saved.present) {
            setenv(saved.name.c_str(), saved.value.c_str(), 1);
        } else {
            unsetenv(saved.name.c_str());
        }
    }
    Qmsy::Outbound::resetClientTlsForTesting();
}

}  // namespace QmsyTest
