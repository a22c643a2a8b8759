// Fixtures of the Cybozu SOAP layer's tests: an install root with the INI file and the log,
// the SOAP stand-in served on 127.0.0.1 with its request log, a few lines of HTTP client, and
// DOM helpers.
#pragma once

#include <gtest/gtest.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <picojson.h>

#include <memory>
#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/tamber/entity/HvTUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace QmsyTest {

// The stand-in's seed: organisations 10 and 11, users admin (1), taro (2, password with "&"
// and "<") and 山田 (3, empty password).
extern const char* const CYBOZU_SEED;

// A user whose login id and password are held in MS932, as the client holds them.
Qmsy::Entity::HvTUser cybozuUser(const std::string& loginUtf8, const std::string& passwordUtf8);

// serve.py on 127.0.0.1 over a state directory, ended with SIGTERM.
class SoapStandin {
  public:
    explicit SoapStandin(const std::string& stateDir);
    ~SoapStandin();
    SoapStandin(const SoapStandin&) = delete;
    SoapStandin& operator=(const SoapStandin&) = delete;

    int port() const { return port_; }
    const std::string& stateDir() const { return stateDir_; }

    // Empties the state and loads `seed` (JSON).
    void seed(const std::string& seed = CYBOZU_SEED) const;
    // Runs seed.py with `arguments` (the command first) on the state; its standard output.
    std::string tool(const std::vector<std::string>& arguments) const;
    // The request log, oldest first.
    std::vector<picojson::object> requestLog() const;

    // Builds `request`, sends it and reads the reply; an HTTP 200 reply goes to
    // `response.parseEnvelope` (whose exceptions pass). Returns the reply text.
    std::string exchange(Qmsy::API::CybozuAPIBaseRequest& request,
                         Qmsy::API::CybozuAPIBaseResponse& response) const;

  private:
    std::string stateDir_;
    std::unique_ptr<PipedChild> child_;
    int port_ = 0;
};

// A fresh install root set on the ServiceManager, the logger writing every level to
// client.log; one stand-in for the whole suite, seeded afresh for every test.
class CybozuTest : public ::testing::Test {
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

  protected:
    void SetUp() override;

    // Writes qmsy/bin/qmsy.ini with `settingsLines` under [SETTINGS] and the logger's keys.
    void writeIni(const std::string& settingsLines);
    std::string logText() const;
    // The last entry of the stand-in's request log.
    picojson::object lastRequest() const;

    static SoapStandin& standin() { return *standin_; }

    TempDir dir_;
    ScopedLogger logger_;

  private:
    static std::unique_ptr<TempDir> suiteDir_;
    static std::unique_ptr<SoapStandin> standin_;
};

// A text member of a log entry; "" when it is missing or not a text.
std::string textOf(const picojson::object& entry, const std::string& name);

// A document holding `xml` (UTF-8), parsed without namespace processing concerns.
Poco::AutoPtr<Poco::XML::Document> parseXml(const std::string& xml);
// The element's XML text as the DOM writer writes it, without declaration.
std::string writeXml(Poco::XML::Node* node);

// Sets TZ for its lifetime (tzset), restoring the previous value at the end.
class ScopedTimezone {
  public:
    explicit ScopedTimezone(const char* zone);
    ~ScopedTimezone();

  private:
    bool had_;
    std::string previous_;
};

}  // namespace QmsyTest
