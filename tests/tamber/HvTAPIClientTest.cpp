/*
 * Tests for HvTAPIClient. Each test writes INI settings through the fixture, sometimes sets a
 * system-table value or the fixture clock, then builds a fresh client and checks what its
 * constructor settled through InspectedClient's re-exported getters and the log text. Settings are
 * always written before construction, and every case builds its own client, because the checks
 * read only what construction produced. The second fixture starts a local HTTP or HTTPS server
 * from a seed of scripted faults, sends requests on the client's own transport, and compares the
 * requests the server recorded in requestLog().
 */
#include "client/tamber/HvTAPIClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/SSLException.h>

#include <boost/lexical_cast.hpp>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "client/tamber/HvTLocalSession.h"
#include "net/Connection.h"
#include "runtime/Ms932.h"
#include "store/Clock.h"
#include "store/ServiceManager.h"
#include "tests/support/OddUriSettings.h"
#include "tests/support/TrustedAuthority.h"
#include "tests/tamber/TamberFixture.h"

namespace {

using QmsyTest::CertifyRequest;
using QmsyTest::MembersResponse;
using QmsyTest::occurrences;
using QmsyTest::UserInfoRequest;

// The client with what its constructor settled made visible.
class InspectedClient : public Qmsy::API::HvTAPIClient {
  public:
    using HvTAPIClient::getApiLoopNum;
    using HvTAPIClient::getApiWait;
    using HvTAPIClient::getBasicAuthPassword;
    using HvTAPIClient::getBasicAuthUser;
    using HvTAPIClient::getConnection;
    using HvTAPIClient::getMulticmdBatchSize;
    using HvTAPIClient::getPeriodBeginDate;
    using HvTAPIClient::getPeriodEndDate;
    using HvTAPIClient::getRevision;
    using HvTAPIClient::getTransport;
    using HvTAPIClient::getVersion;
    using HvTAPIClient::transport;
};

// Adds two hooks to the Tamber fixture: the UTC time the client takes as now, and values in the
// system table that PeriodSettingsOfTheSystemTableWin shows outranking the INI file.
class HvTAPIClientTest : public QmsyTest::TamberTest {
  protected:
    void setUtcNow(const std::string& text) { clock_.setUtc(text); }
    void setSystemValue(const std::string& key, const std::string& value) {
        // The "SETTINGS." prefix puts the value under the same key as the INI file's [SETTINGS]
        // section.
        Qmsy::Service::ServiceManager::getInstance().getSystemService().setValue("SETTINGS." + key,
                                                                                 value);
    }
};

// Expected parses: a number right after "V" and a space or tab before an "R" give version and
// revision. "V2.5a" falls back to version 1.0, and "V" with no number gives 0. With "R1 R2" the
// last R wins and the version falls back. A missing space, key or file gives version 1.0 and
// revision "1.0".
TEST_F(HvTAPIClientTest, ReadsTheGroupwareVersionFile) {
    const struct {
        const char* file;  // nullptr: no version file
        double version;
        const char* revision;
    } cases[] = {
        {"trelxversion=V2.5 R3\n", 2.5, "3"},    {"trelxversion=V2.5a R3\n", 1.0, "3"},
        {"trelxversion=V2.5R3\n", 1.0, "1.0"},   {"trelxversion=V R3\n", 0.0, "3"},
        {"trelxversion=V2.5 R1 R2\n", 1.0, "2"}, {"trelxversion=Tamber V3\tR10\n", 3.0, "10"},
        {"other=V2.5 R3\n", 1.0, "1.0"},         {nullptr, 1.0, "1.0"},
    };
    writeIni("");
    for (const auto& c : cases) {
        // The file is removed first so that a case without a file does not see the previous case's
        // text; a failed remove of an absent file is ignored.
        std::remove(dir_.file("data/version").c_str());
        if (c.file != nullptr) {
            dir_.write("data/version", c.file);
        }
        // A new client per case, since the version file is read when the client is built.
        const InspectedClient client;
        EXPECT_DOUBLE_EQ(c.version, client.getVersion()) << (c.file ? c.file : "(none)");
        EXPECT_EQ(c.revision, client.getRevision()) << (c.file ? c.file : "(none)");
    }
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find("halvern's version file : " + dir_.path() + "/data/version"));
    EXPECT_NE(std::string::npos, log.find("halvern's trelxversion : V2.5 R3\n"));
    for (const char* line :
         {"halvern's version : 2.5\n", "halvern's revision : 3\n", "halvern's version : 0\n",
          "halvern's version : 1\n", "halvern's version : 3\n", "halvern's revision : 10\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
    // Counts every "halvern's version : " line across all eight cases by searching again one past
    // each hit.
    size_t versionLines = 0;
    for (size_t at = log.find("halvern's version : "); at != std::string::npos;
         at = log.find("halvern's version : ", at + 1)) {
        ++versionLines;
    }
    // Five of the eight cases log a version line; the others log none.
    EXPECT_EQ(5u, versionLines) << "only texts that match are logged";
}

// Expected choices: an absent or empty HOST_URI gives http to localhost:80. The scheme is matched
// in any case, path and query are dropped, and https defaults to port 443. ACCESS_METHOD must be
// exactly "local" to get the local session: "Local" still opens HTTP, and under "local" even an
// ftp URI builds a client.
TEST_F(HvTAPIClientTest, OpensTheTransportThatTheSettingsName) {
    const struct {
        const char* lines;
        const char* type;  // "http", "https" or "local"
        const char* host;
        int port;
    } cases[] = {
        {"", "http", "localhost", 80},
        {"HOST_URI=", "http", "localhost", 80},
        {"HOST_URI=HTTP://127.0.0.1:8080/x", "http", "127.0.0.1", 8080},
        {"HOST_URI=https://gw.example:8443/cgi-bin/x?y=1", "https", "gw.example", 8443},
        {"HOST_URI=https://gw.example", "https", "gw.example", 443},
        {"ACCESS_METHOD=Local\nHOST_URI=http://gw.example", "http", "gw.example", 80},
        {"ACCESS_METHOD=local\nHOST_URI=ftp://gw.example", "local", "", 0},
    };
    for (const auto& c : cases) {
        writeIni(c.lines);
        const InspectedClient client;
        const Qmsy::Outbound::Transport* transport = client.getTransport();
        ASSERT_NE(nullptr, transport) << c.lines;
        const Qmsy::Outbound::Connection* connection = client.getConnection();
        // The local transport is known by its dynamic type; it comes with no Connection, while
        // HTTP and HTTPS always come with one.
        const bool local = dynamic_cast<const Qmsy::API::HvTLocalSession*>(transport) != nullptr;
        EXPECT_EQ(std::string(c.type) == "local", local) << c.lines;
        EXPECT_EQ(!local, connection != nullptr) << c.lines;
        if (connection != nullptr) {
            EXPECT_EQ(std::string(c.type) == "https", connection->isTls()) << c.lines;
            EXPECT_EQ(c.host, connection->host()) << c.lines;
            EXPECT_EQ(c.port, connection->port()) << c.lines;
        }
    }
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("qmsy.ini [SETTINGS]ACCESS_METHOD: \n"));
    EXPECT_NE(std::string::npos, log.find("qmsy.ini [SETTINGS]HOST_URI: HTTP://127.0.0.1:8080/x"));
    // Under local access HOST_URI is never read, so the ftp URI never reaches the log.
    EXPECT_EQ(std::string::npos, log.find("HOST_URI: ftp")) << "local access reads no HOST_URI";
}

TEST_F(HvTAPIClientTest, PlainHttpToAnotherMachineWarnsOnceThatCredentialsTravelInClear) {
    const struct {
        const char* uri;
        bool warned;
    } cases[] = {
        {"http://gw.example:8080/", true}, {"http://192.0.2.7", true},
        {"http://127.0.0.1:8080", false},  {"http://LocalHost", false},
        {"http://[::1]:80", false},        {"https://gw.example", false},
    };
    for (const auto& c : cases) {
        writeIni(std::string("HOST_URI=") + c.uri);
        // The log builds up over all cases, so each case is judged by its own increase: exactly
        // one more warning, or none.
        const size_t before = occurrences(logText(), "travel in clear");
        const InspectedClient client;
        EXPECT_EQ(c.warned ? before + 1 : before, occurrences(logText(), "travel in clear"))
            << c.uri;
    }
    EXPECT_NE(std::string::npos,
              logText().find("[W][test] - HOST_URI http://gw.example:8080/: no TLS to another "
                             "machine; the credentials travel in clear.\n"));
}

TEST_F(HvTAPIClientTest, UnknownSchemeIsLoggedAndBuildsNoClient) {
    writeIni("HOST_URI=ftp://gw.example/");
    // The error is logged before construction ends in Poco::NullPointerException, so no client
    // object exists.
    EXPECT_THROW(InspectedClient(), Poco::NullPointerException);
    EXPECT_NE(std::string::npos,
              logText().find("[E][test] - qmsy.ini [SETTINGS]HOST_URI is invalid. : "
                             "ftp://gw.example/\n"));
}

TEST_F(HvTAPIClientTest, UnparsableUrisBuildNoClient) {
    // A port that is not a number, in either the host URI or the proxy URI, ends construction with
    // Poco::SyntaxException.
    for (const char* lines : {"HOST_URI=http://gw.example:port/", "HV_PROXY_URI=http://p:x/"}) {
        writeIni(lines);
        EXPECT_THROW(InspectedClient(), Poco::SyntaxException) << lines;
    }
}

// Whatever the shape of HOST_URI or HV_PROXY_URI (no scheme, an unescaped "/" or "@" in the
// password, a password where the port would be), no part of its password reaches the log or
// the exception's message.
TEST_F(HvTAPIClientTest, PasswordOfAnOddUriStaysOutOfTheLog) {
    for (const auto& c : QmsyTest::oddUriSettings("gw.example", "HOST_URI is invalid. : ")) {
        writeIni(c.lines);
        // Only the log text written after this offset belongs to this case; thrown stays empty
        // when construction succeeds.
        const size_t before = logText().size();
        std::string thrown;
        try {
            const InspectedClient client;
        } catch (const Poco::Exception& e) {
            thrown = e.displayText();
        }
        QmsyTest::expectPasswordKeptOut(c, logText().substr(before), thrown);
    }
}

// Expected values: defaults are wait 0, 200 loops and a 60-second time-out. A wait above 3000 is
// cut to 3000, a negative wait is kept, and a leading "+" is read. Text that is no whole number
// gives the default. A loop count beyond int32 range is cut to 2147483647. The batch size is
// always 30.
TEST_F(HvTAPIClientTest, NumericSettings) {
    const struct {
        const char* lines;
        int32_t apiWait;
        int32_t loopNum;
        int64_t timeoutSeconds;
    } cases[] = {
        {"", 0, 200, 60},
        {"API_WAIT=5000\nAPI_LOOP_NUM=0\nAPI_TIMEOUT=5", 3000, 0, 5},
        {"API_WAIT=-5\nAPI_LOOP_NUM=+50", -5, 50, 60},
        {"API_WAIT=10ms\nAPI_LOOP_NUM=x\nAPI_TIMEOUT=1.5", 0, 200, 60},
        {"API_WAIT=3000\nAPI_LOOP_NUM=99999999999", 3000, 2147483647, 60},
        // No time-out would let a silent peer hold the process.
        {"API_TIMEOUT=-5", 0, 200, 60},
    };
    for (const auto& c : cases) {
        // Local access keeps the plain-HTTP warning out of the log, so the only "[W]" comes from
        // the time-out.
        writeIni(std::string("ACCESS_METHOD=local\n") + c.lines);
        const InspectedClient client;
        EXPECT_EQ(c.apiWait, client.getApiWait()) << c.lines;
        EXPECT_EQ(c.loopNum, client.getApiLoopNum()) << c.lines;
        EXPECT_EQ(c.timeoutSeconds, client.getTransport()->getTimeout().totalSeconds()) << c.lines;
        EXPECT_EQ(30, client.getMulticmdBatchSize());
    }
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("API_WAIT : 3000\n"));
    EXPECT_NE(std::string::npos, log.find("API_WAIT : -5\n"));
    EXPECT_NE(std::string::npos, log.find("API_LOOP_NUM : 200\n"));
    EXPECT_NE(std::string::npos, log.find("API_TIMEOUT : 5\n"));
    // One warning over all six cases: only the negative API_TIMEOUT warns, and "1.5" falls back to
    // 60 silently.
    EXPECT_EQ(1u, QmsyTest::occurrences(log, "[W]"));
    EXPECT_NE(std::string::npos,
              log.find("[W][test] - API_TIMEOUT : -5 is no time-out; 60 is used\n"));
}

TEST_F(HvTAPIClientTest, BasicAuthenticationSettingsAreKeptButNeverLogged) {
    writeIni("ACCESS_METHOD=local\nBASIC_AUTH_USER=gate\nBASIC_AUTH_PASSWORD=gate-secret");
    const InspectedClient client;
    EXPECT_EQ("gate", client.getBasicAuthUser());
    // The password is kept exactly as written even though no log line may show it.
    EXPECT_EQ("gate-secret", client.getBasicAuthPassword());
    EXPECT_EQ(std::string::npos, logText().find("gate-secret"));
}

// The proxy the connection will use: the settings' URI before their host and port; none for a
// port that is no port number.
TEST_F(HvTAPIClientTest, ProxySettings) {
    // Expected values: a host alone gets port 8080, as does a port that is not a number. A port
    // outside 0–65535 drops the proxy entirely. HV_PROXY_URI replaces host and port but still
    // takes HV_PROXY_USER, and an https proxy URI defaults to 443.
    const struct {
        const char* lines;
        const char* host;
        int port;
        const char* user;
    } cases[] = {
        {"", "", 0, ""},
        {"HV_PROXY_HOST=gw-proxy", "gw-proxy", 8080, ""},
        {"HV_PROXY_HOST=gw-proxy\nHV_PROXY_PORT=3128\nHV_PROXY_USER=pu\nHV_PROXY_PASSWORD=pp",
         "gw-proxy", 3128, "pu"},
        {"HV_PROXY_HOST=gw-proxy\nHV_PROXY_PORT=abc", "gw-proxy", 8080, ""},
        {"HV_PROXY_HOST=gw-proxy\nHV_PROXY_PORT=-1", "", 0, ""},
        {"HV_PROXY_HOST=gw-proxy\nHV_PROXY_PORT=70000", "", 0, ""},
        {"HV_PROXY_URI=http://uri-proxy:3129/\nHV_PROXY_HOST=gw-proxy\nHV_PROXY_USER=pu",
         "uri-proxy", 3129, "pu"},
        {"HV_PROXY_URI=https://uri-proxy", "uri-proxy", 443, ""},
    };
    for (const auto& c : cases) {
        writeIni(std::string("HOST_URI=http://gw.example\n") + c.lines);
        const InspectedClient client;
        const Qmsy::Outbound::Connection* connection = client.getConnection();
        ASSERT_NE(nullptr, connection) << c.lines;
        EXPECT_EQ(c.host, connection->proxy().host) << c.lines;
        EXPECT_EQ(c.port, connection->proxy().port) << c.lines;
        EXPECT_EQ(c.user, connection->proxy().user) << c.lines;
    }
    // No case, including those with a user and password, writes anything containing "proxy" to the
    // log.
    EXPECT_EQ(std::string::npos, logText().find("proxy"));
}

// The local transport takes the time-out; a proxy has no use there.
TEST_F(HvTAPIClientTest, LocalSessionTakesTheTimeOut) {
    writeIni("ACCESS_METHOD=local\nAPI_TIMEOUT=7\nHV_PROXY_HOST=gw-proxy");
    const InspectedClient client;
    EXPECT_EQ(7, client.getTransport()->getTimeout().totalSeconds());
    // HV_PROXY_HOST is set, yet the local session has no connection to carry it.
    EXPECT_EQ(nullptr, client.getConnection());
}

// The synchronisation period: today (UTC) and settings given, the expected first and last day.
TEST_F(HvTAPIClientTest, SynchronisationPeriod) {
    // Defaults are one month back and three months ahead of the UTC date. A day past the month's
    // end rolls on: 31 March minus a month is 31 February, which becomes 2 March in 2024 and 3
    // March in 2023. Both spellings, SYNCHRONIZE and SYNCRONIZE, are read. A DAY_ key replaces the
    // month key, which is then not parsed ("x" with DAY_BEGIN=0 does not throw). An empty key
    // falls through to the other spelling. Negative values move the other way, so the end may come
    // before the begin.
    const struct {
        const char* now;
        const char* lines;
        int32_t begin;
        int32_t end;
    } cases[] = {
        {"2024-05-15 12:00", "", 20240415, 20240815},
        {"2024-03-31 00:00", "", 20240302, 20240701},
        {"2023-03-31 00:00", "", 20230303, 20230701},
        {"2024-01-10 09:00", "SYNCHRONIZE_PERIOD_BEGIN=2", 20231110, 20240410},
        {"2024-01-10 09:00", "SYNCRONIZE_PERIOD_BEGIN=2\nSYNCRONIZE_PERIOD_END=1", 20231110,
         20240210},
        {"2024-05-15 12:00", "SYNCHRONIZE_PERIOD_DAY_BEGIN=0\nSYNCHRONIZE_PERIOD_BEGIN=x", 20240515,
         20240815},
        {"2024-05-15 12:00",
         "SYNCHRONIZE_PERIOD_DAY_END=\nSYNCRONIZE_PERIOD_DAY_END=10\nSYNCHRONIZE_PERIOD_END=x",
         20240415, 20240525},
        {"2024-12-25 12:00", "SYNCRONIZE_PERIOD_DAY_BEGIN=+30\nSYNCHRONIZE_PERIOD_DAY_END=7",
         20241125, 20250101},
        {"2024-05-15 12:00", "SYNCHRONIZE_PERIOD_END=-1", 20240415, 20240415},
        {"2024-05-15 12:00", "SYNCHRONIZE_PERIOD_END=-2", 20240415, 20240315},
        {"2024-05-15 23:59", "SYNCHRONIZE_PERIOD_DAY_BEGIN=-1\nSYNCHRONIZE_PERIOD_DAY_END=-1",
         20240516, 20240514},
    };
    for (const auto& c : cases) {
        writeIni(std::string("ACCESS_METHOD=local\n") + c.lines);
        setUtcNow(c.now);
        const InspectedClient client;
        EXPECT_EQ(c.begin, client.getPeriodBeginDate()) << c.now << " " << c.lines;
        EXPECT_EQ(c.end, client.getPeriodEndDate()) << c.now << " " << c.lines;
        // getPeriodBegin gives the same day as a date-only UTC value with a zero time; its text
        // equals the int date.
        const iCal::CICalendarDateTime begin = client.getPeriodBegin();
        EXPECT_EQ(std::to_string(c.begin), begin.toText());
        EXPECT_TRUE(begin.dateOnly);
        EXPECT_TRUE(begin.timezone.utc);
        EXPECT_EQ(0, begin.hours + begin.minutes + begin.seconds);
        EXPECT_EQ(std::to_string(c.end), client.getPeriodEnd().toText());
    }
}

// The table's BEGIN=3 beats the INI's 2: 20240515 minus 3 months gives 20240215. For DAY_END, the
// INI's SYNCHRONIZE spelling (5 days, 20240520) beats the table's SYNCRONIZE spelling. Once the
// table also holds the SYNCHRONIZE spelling, its 1 day gives 20240516.
TEST_F(HvTAPIClientTest, PeriodSettingsOfTheSystemTableWin) {
    writeIni("ACCESS_METHOD=local\nSYNCHRONIZE_PERIOD_BEGIN=2\nSYNCHRONIZE_PERIOD_DAY_END=5");
    setSystemValue("SYNCHRONIZE_PERIOD_BEGIN", "3");
    setSystemValue("SYNCRONIZE_PERIOD_DAY_END", "1");
    setUtcNow("2024-05-15 12:00");
    const InspectedClient client;
    EXPECT_EQ(20240215, client.getPeriodBeginDate());
    EXPECT_EQ(20240520, client.getPeriodEndDate()) << "the INI key comes before the table's "
                                                      "second spelling";
    setSystemValue("SYNCHRONIZE_PERIOD_DAY_END", "1");
    EXPECT_EQ(20240516, InspectedClient().getPeriodEndDate());
}

TEST_F(HvTAPIClientTest, PeriodCountsFromTheUtcDate) {
    const char* const zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    // tzset makes the C time functions pick up the changed TZ; the old value, or its absence, is
    // restored at the end so later tests see the original zone.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    writeIni("ACCESS_METHOD=local\nSYNCHRONIZE_PERIOD_DAY_BEGIN=0\nSYNCHRONIZE_PERIOD_DAY_END=0");
    setUtcNow("2024-05-15 15:30");  // 00:30 on 16 May in Tokyo
    const InspectedClient client;
    // Tokyo's local date is already 16 May, yet both ends are 15 May, so the period follows the
    // UTC date.
    EXPECT_EQ(20240515, client.getPeriodBeginDate());
    EXPECT_EQ(20240515, client.getPeriodEndDate());
    if (zone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(HvTAPIClientTest, PeriodSettingThatIsNoWholeNumberBuildsNoClient) {
    // Fractions, trailing words, values past int32 and even the int32 minimum all end construction
    // with boost::bad_lexical_cast rather than a default.
    for (const char* lines : {"SYNCHRONIZE_PERIOD_BEGIN=1.5", "SYNCHRONIZE_PERIOD_DAY_END=10 days",
                              "SYNCRONIZE_PERIOD_END=x", "SYNCHRONIZE_PERIOD_DAY_BEGIN=99999999999",
                              "SYNCHRONIZE_PERIOD_DAY_BEGIN=-2147483648"}) {
        writeIni(std::string("ACCESS_METHOD=local\n") + lines);
        EXPECT_THROW(InspectedClient(), boost::bad_lexical_cast) << lines;
    }
}

TEST_F(HvTAPIClientTest, PeriodTests) {
    writeIni("ACCESS_METHOD=local");
    setUtcNow("2024-05-15 12:00");
    // Default period at 2024-05-15: one month back and three ahead.
    const InspectedClient client;  // 20240415 to 20240815
    const struct {
        const char* date;
        bool inPeriod;
    } dates[] = {{"20240414", false}, {"20240415", true},  {"20240601", true},
                 {"20240815", true},  {"20240816", false}, {"+20240415", true}};
    for (const auto& c : dates) {
        EXPECT_EQ(c.inPeriod, client.isInPeriod(c.date)) << c.date;
    }
    const struct {
        const char* start;
        const char* end;
        bool overlaps;
    } ranges[] = {
        {"20240101", "20240415", true}, {"20240101", "20240414", false},
        {"20240815", "20241231", true}, {"20240816", "20241231", false},
        {"20240101", "20241231", true}, {"20240501", "20240502", true},
    };
    for (const auto& c : ranges) {
        EXPECT_EQ(c.overlaps, client.overlapsPeriod(c.start, c.end)) << c.start << "-" << c.end;
    }
    // A leading space, empty text or a dashed date is no whole number and throws rather than
    // counting as outside.
    EXPECT_THROW(client.isInPeriod(" 20240501"), boost::bad_lexical_cast);
    EXPECT_THROW(client.isInPeriod(""), boost::bad_lexical_cast);
    EXPECT_THROW(client.overlapsPeriod("x", "20240501"), boost::bad_lexical_cast);
    EXPECT_THROW(client.overlapsPeriod("20240501", "2024-05-02"), boost::bad_lexical_cast);
}

// The stand-in behind lighttpd on 127.0.0.1, reached through the client's own transport.
class HvTAPIClientStandinTest : public HvTAPIClientTest {
  protected:
    // Seeds two faults for constructmsetcmduserinfo. The first, once for login taro, answers "ng"
    // with error number -110 and a message holding <br> tags. The second skips one matching
    // request and then answers once with a raw HTML body.
    void SetUp() override {
        HvTAPIClientTest::SetUp();
        installStandin(QmsyTest::standardSeed(
            R"("faults": [)"
            R"({"kind": "ng", "cmd": "constructmsetcmduserinfo", "login": "taro", "count": 1,)"
            R"( "errorno": -110, "errormessage": "見られません<br>権限がありません<BR/>"},)"
            R"({"kind": "raw", "cmd": "constructmsetcmduserinfo", "skip": 1, "count": 1,)"
            R"( "body": "<html>oops</html>"}])"));
    }
    void TearDown() override {
        // The server is stopped before the base fixture's own tear-down runs.
        server_.reset();
        HvTAPIClientTest::TearDown();
    }

    // Builds a client from the INI file and sends a login request on its transport.
    static void logInThroughNewClient() {
        // The client is built inside the call, so construction and the exchange both happen within
        // the EXPECT_THROW or try that watches it.
        InspectedClient client;
        CertifyRequest request;
        MembersResponse response;
        QmsyTest::exchange(client.transport(), request, request.buildBody("admin", "pw"), response);
    }

    void serve(bool https) {
        // The server keeps its state under stateDir() and its files under "srv"; the flag selects
        // HTTPS.
        server_ = std::make_unique<QmsyTest::StandinServer>(stateDir(), dir_.file("srv"), https);
    }

    std::unique_ptr<QmsyTest::StandinServer> server_;
};

TEST_F(HvTAPIClientStandinTest, RequestsReachTheGroupwareOverHttpAsFramed) {
    serve(false);
    const std::string port = std::to_string(server_->port());
    writeIni("HOST_URI=http://127.0.0.1:" + port);
    InspectedClient client;
    Qmsy::Outbound::Transport& session = client.transport();

    std::string sessionId, token, adminId;
    QmsyTest::logIn(session, sessionId, token, adminId);
    UserInfoRequest info;
    MembersResponse reply;
    QmsyTest::exchange(session, info, info.buildBody(sessionId, token, adminId), reply);
    EXPECT_EQ("ok", reply.getStatus()) << reply.getErrorMessage();
    // The expected name is compared as raw UTF-8 text; the ng message below goes through
    // Qmsy::toMs932.
    EXPECT_EQ("管理 花子", reply.member("Name"));

    // taro's user information is refused with an error text, then answered with HTML.
    CertifyRequest login;
    MembersResponse taro;
    QmsyTest::exchange(session, login, login.buildBody("taro", "pw"), taro);
    ASSERT_EQ("ok", taro.getStatus());
    // Pass 0 gets the seeded ng fault. Pass 1 is the second matching request, so the skip-1 fault
    // answers it with HTML.
    for (int i = 0; i < 2; ++i) {
        UserInfoRequest request;
        MembersResponse response;
        QmsyTest::exchange(
            session, request,
            request.buildBody(taro.member("rssid"), taro.member("STOKEN"), taro.member("id")),
            response);
        if (i == 0) {
            EXPECT_EQ("ng", response.getStatus());
            // The error number is put in front of the message and both <br> spellings are dropped;
            // the expected text is compared in MS932 encoding.
            EXPECT_EQ(Qmsy::toMs932("エラーコード -110：見られません権限がありません"),
                      response.getErrorMessage());
        } else {
            EXPECT_EQ("", response.getStatus());
            // An HTML body is not JSON, so status stays empty and the parser's error text becomes
            // the message.
            EXPECT_EQ("syntax error at line 1 near: <html>oops</html>", response.getErrorMessage());
        }
    }

    const auto log = requestLog();
    // Five requests: the admin login, the admin user info, taro's login and taro's two user-info
    // requests.
    ASSERT_EQ(5u, log.size());
    const picojson::object& first = log[0];
    EXPECT_EQ("POST", first.at("method").to_str());
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", first.at("scriptName").to_str());
    // A login carries neither a content type nor a session cookie.
    EXPECT_TRUE(first.at("contentType").is<picojson::null>());
    EXPECT_TRUE(first.at("cookieHeader").is<picojson::null>());
    // The recorded body shows the password only as asterisks.
    EXPECT_EQ("cmd=certify&UserID=admin&_word=********", first.at("body").to_str());
    const picojson::object& headers = first.at("headers").get<picojson::object>();
    EXPECT_EQ("Pellisync/2.26.4", headers.at("User-Agent").to_str());
    EXPECT_EQ("no-cache", headers.at("Pragma").to_str());
    EXPECT_EQ("no-cache", headers.at("Cache-Control").to_str());
    EXPECT_EQ("Keep-Alive", headers.at("Connection").to_str());
    EXPECT_EQ("127.0.0.1:" + port, headers.at("Host").to_str());
    EXPECT_FALSE(first.at("https").get<bool>());

    const picojson::object& second = log[1];
    EXPECT_EQ("/cgi-bin/hvtm/wmconf.cgi", second.at("scriptName").to_str());
    // After login the session travels as the hvqSid cookie, and the content length matches the
    // body exactly.
    EXPECT_EQ("hvqSid=" + sessionId, second.at("cookieHeader").to_str());
    EXPECT_EQ("ok", second.at("session").to_str());
    EXPECT_EQ(std::to_string(second.at("body").to_str().size()),
              second.at("contentLength").to_str());
    // The session token is sent as a parameter name whose value is 1.
    EXPECT_EQ("cmd=constructmsetcmduserinfo&rssid=" + sessionId + "&" + token + "=1&id=" + adminId,
              second.at("body").to_str());
}

TEST_F(HvTAPIClientStandinTest, RequestsReachTheGroupwareOverHttpsWithTheTrustedAuthority) {
    serve(true);
    const QmsyTest::TrustedAuthority trust(server_->caFile(), "");
    for (const char* host : {"localhost", "127.0.0.1"}) {
        // The path in HOST_URI is ignored: the request still goes to hvtmr.cgi.
        writeIni("HOST_URI=https://" + std::string(host) + ":" + std::to_string(server_->port()) +
                 "/ignored/path");
        InspectedClient client;
        std::string sessionId, token, userId;
        QmsyTest::logIn(client.transport(), sessionId, token, userId);
        EXPECT_FALSE(sessionId.empty()) << host;
    }
    const auto log = requestLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_TRUE(log[0].at("https").get<bool>());
    EXPECT_EQ("/cgi-bin/hvtm/hvtmr.cgi", log[0].at("scriptName").to_str());
}

TEST_F(HvTAPIClientStandinTest, HttpsRefusesAServerItCannotVerify) {
    serve(true);
    writeIni("HOST_URI=https://localhost:" + std::to_string(server_->port()));
    {
        // The default trust store is in force only inside this block; the refused handshake sends
        // no request, as the empty log below confirms.
        const QmsyTest::TrustedAuthority systemDefault("", "");
        EXPECT_THROW(logInThroughNewClient(), Poco::Net::SSLException) << "an unknown authority";
    }
    EXPECT_TRUE(requestLog().empty());

    // A server whose certificate, from the trusted authority, names another host.
    server_.reset();
    // A second server whose certificate names groupware.test, while the client connects as
    // localhost.
    server_ = std::make_unique<QmsyTest::StandinServer>(stateDir(), dir_.file("srv"), true,
                                                        "groupware.test");
    const QmsyTest::TrustedAuthority trust(server_->caFile(), "");
    writeIni("HOST_URI=https://localhost:" + std::to_string(server_->port()));
    try {
        logInThroughNewClient();
        ADD_FAILURE() << "a name the certificate does not hold was accepted";
    } catch (const Poco::Net::SSLException& e) {
        // The chain is trusted: what fails is the check of the name.
        EXPECT_NE(std::string::npos, e.displayText().find("application verification failure"))
            << e.displayText();
    }
    EXPECT_TRUE(requestLog().empty());
}

}  // namespace
