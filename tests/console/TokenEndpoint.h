// A stand-in for Google's token endpoint over HTTPS on 127.0.0.1, with a CONNECT proxy in
// front of it, run as a child process (token_endpoint.py).
#pragma once

#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/console/ConsoleFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrustedAuthority.h"

namespace QmsyTest {

// Both listen from construction until destruction. The endpoint answers every request with
// the reply set last (a full token with 200 at first) and logs it; the proxy tunnels CONNECT
// requests to the loopback, asking for Basic credentials when it is given a user.
class TokenEndpoint {
  public:
    struct Options {
        // The only name of the endpoint's certificate; "localhost" also covers 127.0.0.1.
        std::string certificateName = "localhost";
        std::string proxyUser;  // empty: the proxy asks for no credentials
        std::string proxyPassword;
    };

    // Throws std::runtime_error when the servers do not start.
    explicit TokenEndpoint(const Options& options);
    TokenEndpoint() : TokenEndpoint(Options()) {}
    ~TokenEndpoint();
    TokenEndpoint(const TokenEndpoint&) = delete;
    TokenEndpoint& operator=(const TokenEndpoint&) = delete;

    uint16_t port() const { return port_; }
    uint16_t proxyPort() const { return proxyPort_; }
    // The authority of the endpoint's certificate, and one that issued nothing it shows.
    const std::string& caFile() const { return caFile_; }
    const std::string& otherCaFile() const { return otherCaFile_; }
    // An empty directory, for SSL_CERT_DIR, so that only the chosen file is trusted.
    std::string emptyCertDir() const { return work_.file("empty-cert-dir"); }

    // The reply to every later request.
    void reply(int32_t status, const std::string& reason, const std::string& body,
               const std::string& contentType = "application/json");
    // The requests received, oldest first: "method", "path", "host", "contentType",
    // "contentLength", "body" (the raw bytes).
    std::vector<picojson::object> requests() const;
    // The proxy's requests, oldest first: "method", "target", "user", "allowed".
    std::vector<picojson::object> proxyRequests() const;

  private:
    std::vector<picojson::object> records(const std::string& name) const;

    TempDir work_;
    std::unique_ptr<PipedChild> child_;
    uint16_t port_ = 0;
    uint16_t proxyPort_ = 0;
    std::string caFile_;
    std::string otherCaFile_;
};

}  // namespace QmsyTest

namespace QmsyTest {

// A console install root whose INI file points the token client at a TokenEndpoint, whose
// authority is trusted; the client registrations are "id-<type>" / "secret-<type>" (and
// "id-fallback" / "secret-fallback").
class TokenEndpointTest : public ConsoleTest {
  protected:
    static constexpr char SCOPE[] = "https://www.googleapis.com/auth/calendar";

    // Starts the endpoint and trusts its authority.
    void start(const TokenEndpoint::Options& options = TokenEndpoint::Options());
    // The settings (writeSettings): the endpoint's host and the registrations, then `extra`.
    void settings(const std::string& extra = std::string());
    // The secrets a log must never carry: client secrets, codes, tokens, proxy passwords.
    void expectNoSecretLogged(const std::vector<std::string>& secrets) const;

    std::unique_ptr<TokenEndpoint> endpoint_;
    std::unique_ptr<TrustedAuthority> trust_;
};

}  // namespace QmsyTest
