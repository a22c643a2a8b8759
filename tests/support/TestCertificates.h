// A test authority and a server certificate it signed, made in files for a test's TLS peer.
#pragma once

#include <string>

namespace QmsyTest {

struct TestCertificates {
    // The authority's certificate, which a client trusts (TrustedAuthority).
    std::string caFile;
    // The server's certificate for localhost and 127.0.0.1 (or for the one name asked for), and
    // its private key.
    std::string certificateFile;
    std::string keyFile;
};

// Makes the files in `workDir` (created when missing) with the groupware stand-in's tool.
// Throws std::runtime_error when they cannot be made.
TestCertificates makeTestCertificates(const std::string& workDir);
// The same with a server certificate that names the host `certName` alone (letters, digits,
// dots and hyphens), as a peer that is not the host a client asked for.
TestCertificates makeTestCertificates(const std::string& workDir, const std::string& certName);

}  // namespace QmsyTest
