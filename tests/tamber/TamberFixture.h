// Fixtures of the groupware client's tests: an install root with the INI file and the log,
// the groupware stand-in seeded into it or served by lighttpd, and its request log.
#pragma once

#include <gtest/gtest.h>

#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/tamber/api/HvTAPIAuthRequest.h"
#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/api/HvTAPIUserInfoRequest.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextCount.h"

namespace Qmsy::Outbound {
class Transport;
}

namespace QmsyTest {

// Runs the stand-in's seed.py with `arguments`; fails the test on a non-zero exit.
std::string seedTool(const std::vector<std::string>& arguments);

// A seed with an administrator "admin" and a user "taro" (password "pw" each), and `extra`
// members ("faults", "options") spliced in as JSON text.
std::string standardSeed(const std::string& extra = std::string());

// The lines of a request log as JSON objects.
std::vector<picojson::object> readRequestLog(const std::string& stateDir);

// A fresh install root set on the ServiceManager, with the logger writing every level to
// client.log beside the INI file; the logger and the store's clock are put back at the end.
class TamberTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Writes qmsy/bin/qmsy.ini: `settingsLines` under [SETTINGS] and the logger's keys, and
    // configures the logger from it on the first call.
    void writeIni(const std::string& settingsLines);
    // Everything logged so far.
    std::string logText() const;
    // Seeds the stand-in's state in data/standin and installs its programs and version file
    // into the install root.
    void installStandin(const std::string& seed = standardSeed());
    std::string stateDir() const { return dir_.file("data/standin"); }
    std::vector<picojson::object> requestLog() const { return readRequestLog(stateDir()); }
    void clearRequestLog() const;
    // Adds a fault rule: `arguments` are seed.py fault's (the kind first).
    void addFault(const std::vector<std::string>& arguments) const;
    // The memos entered so far, oldest first.
    std::vector<picojson::object> memos() const;

    TempDir dir_;
    ScopedLogger logger_;
    ScopedClock clock_;
    bool loggerConfigured_ = false;
};

// lighttpd serving the stand-in over HTTP or HTTPS on 127.0.0.1, stopped at the end.
class StandinServer {
  public:
    // With `https`, the server's certificate names localhost and 127.0.0.1, or `certName`
    // alone when it is not empty.
    StandinServer(const std::string& stateDir, const std::string& workDir, bool https,
                  const std::string& certName = std::string());
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    int port() const { return port_; }
    // The test authority's certificate (HTTPS only).
    const std::string& caFile() const { return caFile_; }

  private:
    std::string workDir_;
    int port_ = 0;
    std::string caFile_;
};

// A groupware client test run once as a local child (ACCESS_METHOD local) and once over HTTP
// (lighttpd), the parameter telling which; the client's pauses are recorded, not slept.
class StandinClientTest : public TamberTest, public ::testing::WithParamInterface<bool> {
  public:
    // The test-name suffix of a parameter.
    static std::string transportName(const ::testing::TestParamInfo<bool>& info);

  protected:
    void TearDown() override;

    bool overHttp() const { return GetParam(); }
    // Seeds the stand-in, serves it when over HTTP, and writes the INI file pointing at it
    // with `settingsLines` added.
    void useStandin(const std::string& seed = standardSeed(),
                    const std::string& settingsLines = std::string());
    // Writes the INI file pointing at the stand-in useStandin made ready, with
    // `settingsLines` added; clients built from then on read it.
    void pointAtStandin(const std::string& settingsLines);
    // The pauses the client asked for since the last call, in milliseconds.
    std::vector<int32_t> takePauses() { return pauses_.take(); }
    // The port of the stand-in served over HTTP.
    int serverPort() const { return server_->port(); }

    ScopedPauses pauses_;

  private:
    std::unique_ptr<StandinServer> server_;
};

// The login request and the user-information request, a request that carries the session.
using CertifyRequest = Qmsy::API::HvTAPIAuthRequest;
using UserInfoRequest = Qmsy::API::HvTAPIUserInfoRequest;

// A reply reader that keeps the members it is asked for.
class MembersResponse : public Qmsy::API::HvTAPIBaseResponse {
  public:
    explicit MembersResponse(std::vector<std::string> names = {"id", "rssid", "STOKEN", "Name"});
    void parse(const std::string& body) override;
    // The member's text form; empty when it was not read.
    std::string member(const std::string& name) const;
    int httpStatus() const {
        return static_cast<const Poco::Net::HTTPResponse&>(*this).getStatus();
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::pair<std::string, std::string>> read_;
};

// Sends `body` with `request` over `transport` (Outbound::exchange), receives into `response`
// and hands an HTTP 200 body to its parse; returns the raw reply body. Throws the exchange's
// failure.
std::string exchange(Qmsy::Outbound::Transport& transport, Qmsy::API::HvTAPIBaseRequest& request,
                     const std::string& body, Qmsy::API::HvTAPIBaseResponse& response);

// Logs "admin" in through `transport`; fills the session id and token.
void logIn(Qmsy::Outbound::Transport& transport, std::string& sessionId, std::string& token,
           std::string& userId);

class ScriptedHttpServer;

// "<connection> <command>" of each request `peer` read, in order: the connection as the peer
// counted it (from 1), the command the body's first field "cmd" names (else that field's name,
// as "multicmd").
std::vector<std::string> commandsByConnection(const ScriptedHttpServer& peer);

}  // namespace QmsyTest
