// The authorities the process's TLS context trusts, chosen by a test.
#pragma once

#include <string>
#include <vector>

namespace QmsyTest {

// Points OpenSSL's default trust (SSL_CERT_FILE, SSL_CERT_DIR) at `caFile` and `certDir` for
// the lifetime of the object, an empty text leaving its variable unset (the system's
// default), then puts the environment back. The process's client TLS context is built again
// from the new trust at both ends.
class TrustedAuthority {
  public:
    TrustedAuthority(const std::string& caFile, const std::string& certDir);
    ~TrustedAuthority();
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;

  private:
    struct Saved {
        std::string name;
        bool present = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace QmsyTest
