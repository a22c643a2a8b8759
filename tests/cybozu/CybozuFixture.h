// Fixtures of the Cybozu SOAP layer's tests: an install root with the INI file and the log,
// the SOAP stand-in served on 127.0.0.1 with its request log, a few lines of HTTP client, and
// DOM helpers.
#pragma once

#include <gtest/gtest.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <picojson.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/tamber/entity/HvTUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace QmsyTest {

// The stand-in's seed: organisations 10 and 11, users admin (1), taro (2, password with "&"
// and "<") and 山田 (3, empty password).
extern const char* const CYBOZU_SEED;

// The message of a reply the client cannot read, "レスポンスXMLの解析に失敗しました" (MS932).
extern const std::string PARSE_FAILED;

// A user whose login id and password are held in MS932, as the client holds them.
Qmsy::Entity::HvTUser cybozuUser(const std::string& loginUtf8, const std::string& passwordUtf8);

// serve.py on 127.0.0.1 over a state directory, ended with SIGTERM; over HTTPS with a test
// authority made in `workDir` and a certificate for "localhost" and 127.0.0.1, or for
// `certName` alone.
class SoapStandin {
  public:
    explicit SoapStandin(const std::string& stateDir, bool https = false,
                         const std::string& workDir = std::string(),
                         const std::string& certName = "localhost");
    ~SoapStandin();
    SoapStandin(const SoapStandin&) = delete;
    SoapStandin& operator=(const SoapStandin&) = delete;

    int port() const { return port_; }
    const std::string& stateDir() const { return stateDir_; }
    // The test authority's certificate (HTTPS only).
    const std::string& caFile() const { return caFile_; }

    // Empties the state and loads `seed` (JSON); with `root`, also installs root/ag.cgi, the
    // local program over the same state.
    void seed(const std::string& seed = CYBOZU_SEED, const std::string& root = std::string()) const;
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
    std::string caFile_;
};

// The answers of a SOAP peer scripted through ScriptedHttpServer's responder: each request,
// by its "action" header, gets a whole HTTP 200 reply, kept alive, carrying the SOAP body given
// for that action (HTTP 500 for another action), unless a step given to takeNext takes it.
class SoapAnswers {
  public:
    // `bodies`: the content of the SOAP body by action.
    explicit SoapAnswers(std::map<std::string, std::string> bodies);
    SoapAnswers(const SoapAnswers&) = delete;
    SoapAnswers& operator=(const SoapAnswers&) = delete;

    // From now on `action` is answered with `body`, the content of the SOAP body (a fault, for
    // instance).
    void answer(const std::string& action, const std::string& body);
    // The next request not yet taken is taken by `step` instead of being answered (a close
    // without an answer, a head cut).
    void takeNext(const ScriptedHttpServer::Step& step);
    // The responder of a peer; it refers to this object, which must outlive the peer.
    ScriptedHttpServer::Responder responder();

  private:
    ScriptedHttpServer::Step stepFor(const ScriptedHttpServer::Request& request);

    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::deque<ScriptedHttpServer::Step> instead_;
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

// The client with what its tests look into made visible.
class InspectedCybozuClient : public Qmsy::API::CybozuAPIClient {
  public:
    using CybozuAPIClient::cacheSchedule;
    using CybozuAPIClient::callAPI;
    using CybozuAPIClient::findAdminAccount;
    using CybozuAPIClient::getApiLoopNum;
    using CybozuAPIClient::getApiWait;
    using CybozuAPIClient::getCachedGroupId;
    using CybozuAPIClient::getCachedSchedule;
    using CybozuAPIClient::getCachedUserIds;
    using CybozuAPIClient::getConnection;
    using CybozuAPIClient::getHostUri;
    using CybozuAPIClient::getPeriodBegin;
    using CybozuAPIClient::getPeriodBeginDate;
    using CybozuAPIClient::getPeriodEnd;
    using CybozuAPIClient::getPeriodEndDate;
    using CybozuAPIClient::getTransport;
    using CybozuAPIClient::isInPeriod;
    using CybozuAPIClient::isRemovedSchedule;
    using CybozuAPIClient::isScheduleInPeriod;
    using CybozuAPIClient::notifyAuthError;
    using CybozuAPIClient::uncacheSchedule;
};

// How a client test reaches the stand-in.
enum class Transport { HTTP, LOCAL };
inline void PrintTo(Transport transport, std::ostream* out) {
    *out << (transport == Transport::HTTP ? "HTTP" : "the local program");
}

// A client test: the client's pauses recorded instead of slept, the clocks and pauses put
// back at the end; the stand-in reached over HTTP or as the local program of the install
// root.
class CybozuClientTest : public CybozuTest {
  protected:
    void TearDown() override;

    // Seeds the stand-in and writes the INI file pointing at it with `settingsLines` added.
    void useStandin(Transport transport, const std::string& settingsLines = std::string(),
                    const std::string& seed = CYBOZU_SEED);
    // The pauses asked for since the last call, in milliseconds.
    std::vector<int32_t> takePauses() { return pauses_.take(); }
    // Adds a fault rule: `arguments` are seed.py fault's (the kind first).
    void addFault(const std::vector<std::string>& arguments) const;
    void clearRequestLog() const;
    // The actions of the request log, oldest first.
    std::vector<std::string> actions() const;
    // The threads the stand-in has taken (messages.json), oldest first.
    std::vector<picojson::object> threads() const;
    // Fixes the store's clock at `utc` ("2027-01-31 12:00:00").
    void setClock(const std::string& utc) { clock_.setUtc(utc); }

    // Adds a users row for Cybozu user `cybozuId` with `status`, with a stored account of
    // `login`/`password` (administrator or not) unless `login` is null; returns its id.
    static int32_t addUsersRow(int32_t cybozuId, int32_t status, const char* login,
                               const char* password, bool administrator);
    static int32_t statusOf(int32_t usersId);

    ScopedPauses pauses_;
    ScopedClock clock_;
};

// CybozuClientTest once per transport.
class CybozuTransportTest : public CybozuClientTest,
                            public ::testing::WithParamInterface<Transport> {
  public:
    static std::string transportName(const ::testing::TestParamInfo<Transport>& info);

  protected:
    void useStandin(const std::string& settingsLines = std::string(),
                    const std::string& seed = CYBOZU_SEED) {
        CybozuClientTest::useStandin(GetParam(), settingsLines, seed);
    }
};

#define CYBOZU_BOTH_TRANSPORTS(fixture)                                                      \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        , fixture, ::testing::Values(QmsyTest::Transport::HTTP, QmsyTest::Transport::LOCAL), \
        QmsyTest::CybozuTransportTest::transportName)

// A text member of a log entry; "" when it is missing or not a text.
std::string textOf(const picojson::object& entry, const std::string& name);

// A document holding `xml` (UTF-8), parsed without namespace processing concerns.
Poco::AutoPtr<Poco::XML::Document> parseXml(const std::string& xml);
// The element's XML text as the DOM writer writes it, without declaration.
std::string writeXml(Poco::XML::Node* node);

// `piece` `times` over.
std::string repeated(const std::string& piece, std::size_t times);
// `ascii` in UTF-16 (little-endian, with its byte order mark).
std::string utf16(const std::string& ascii);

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
