// The client core: construction from the settings, the synchronisation period and its range
// tests, the schedule cache, the exchange with the stand-in over HTTP, HTTPS and as the
// local program, and what the log shows of it.
#include "client/cybozu/CybozuAPIClient.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <boost/lexical_cast.hpp>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "client/cybozu/detail/PasswordMask.h"
#include "client/tamber/HvTLocalSession.h"
#include "net/Connection.h"
#include "runtime/Exception.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "tests/cybozu/CybozuFixture.h"
#include "tests/support/DribblingServer.h"
#include "tests/support/OddUriSettings.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TextCount.h"
#include "tests/support/TrustedAuthority.h"

using Qmsy::toMs932;

namespace {

using Qmsy::Entity::CybozuSchedule;
using QmsyTest::cybozuUser;
using QmsyTest::InspectedCybozuClient;
using QmsyTest::longestLine;
using QmsyTest::occurrences;

using QmsyTest::PARSE_FAILED;

class CybozuAPIClientTest : public QmsyTest::CybozuClientTest {};

TEST_F(CybozuAPIClientTest, NumbersOfTheSettings) {
    const struct {
        const char* lines;
        int32_t apiWait;
        int32_t apiLoopNum;
        long timeoutSeconds;
    } cases[] = {
        {"", 0, 200, 60},
        {"API_WAIT=5000\nAPI_LOOP_NUM=50\nAPI_TIMEOUT=7", 3000, 50, 7},
        {"API_WAIT=abc\nAPI_LOOP_NUM=12ab\nAPI_TIMEOUT=x", 0, 200, 60},
        {"API_WAIT=-5\nAPI_LOOP_NUM= 30", -5, 30, 60},
        {"API_WAIT=3000\nAPI_TIMEOUT=1", 3000, 200, 1},
        // No time-out would let a silent peer hold the process.
        {"API_TIMEOUT=0", 0, 200, 60},
    };
    for (const auto& c : cases) {
        writeIni(std::string("ACCESS_METHOD=local\n") + c.lines);
        const InspectedCybozuClient client;
        EXPECT_EQ(c.apiWait, client.getApiWait()) << c.lines;
        EXPECT_EQ(c.apiLoopNum, client.getApiLoopNum()) << c.lines;
        EXPECT_EQ(c.timeoutSeconds, client.getTransport()->getTimeout().totalSeconds()) << c.lines;
    }
    EXPECT_NE(std::string::npos, logText().find("pmsy.ini [SETTINGS]API_WAIT: 3000"));
    EXPECT_NE(std::string::npos, logText().find("pmsy.ini [SETTINGS]API_LOOP_NUM: 50"));
    EXPECT_NE(std::string::npos, logText().find("pmsy.ini [SETTINGS]API_TIMEOUT: 7"));
    EXPECT_EQ(1u, QmsyTest::occurrences(logText(), "[W]"));
    EXPECT_NE(std::string::npos,
              logText().find("[W][test] - API_TIMEOUT : 0 is no time-out; 60 is used\n"));
}

TEST_F(CybozuAPIClientTest, TransportOfTheSettings) {
    const struct {
        const char* lines;
        const char* type;  // "http", "https" or "local"
        const char* host;
        int port;
        bool plainHttpWarning;
    } cases[] = {
        {"", "http", "localhost", 80, false},
        {"HOST_URI=HTTPS://cb.example:8443/cgi-bin/x", "https", "cb.example", 8443, false},
        {"HOST_URI=https://cb.example", "https", "cb.example", 443, false},
        {"HOST_URI=http://127.0.0.5:8080", "http", "127.0.0.5", 8080, false},
        {"HOST_URI=http://[::1]:81", "http", "::1", 81, false},
        {"HOST_URI=http://user:uri-secret@cb.example", "http", "cb.example", 80, true},
        {"ACCESS_METHOD=local\nHOST_URI=http://cb.example", "local", "", 0, false},
    };
    for (const auto& c : cases) {
        writeIni(c.lines);
        const size_t logBefore = logText().size();
        const InspectedCybozuClient client;
        const Qmsy::Outbound::Transport* transport = client.getTransport();
        const bool local = dynamic_cast<const Qmsy::API::HvTLocalSession*>(transport) != nullptr;
        const Qmsy::Outbound::Connection* connection = client.getConnection();
        const bool https = connection != nullptr && connection->isTls();
        EXPECT_EQ(std::string(c.type) == "local", local) << c.lines;
        EXPECT_EQ(std::string(c.type) == "https", https) << c.lines;
        const std::string log = logText().substr(logBefore);
        if (!local) {
            ASSERT_NE(nullptr, connection) << c.lines;
            EXPECT_EQ(c.host, connection->host()) << c.lines;
            EXPECT_EQ(c.port, connection->port()) << c.lines;
        } else {
            EXPECT_EQ("", client.getHostUri().toString());
            EXPECT_EQ(std::string::npos, log.find("HOST_URI")) << "not read when local";
        }
        EXPECT_EQ(c.plainHttpWarning ? 1u : 0u, occurrences(log, "[E]")) << c.lines;
        EXPECT_EQ(c.plainHttpWarning,
                  log.find("HOST_URI http://********@cb.example: no TLS to another machine; the "
                           "credentials travel in clear.") != std::string::npos)
            << c.lines;
        EXPECT_EQ(std::string::npos, log.find("uri-secret")) << c.lines;
    }

    writeIni("HOST_URI=ftp://cb.example");
    EXPECT_THROW(InspectedCybozuClient(), Poco::NullPointerException);
    EXPECT_NE(std::string::npos,
              logText().find("pmsy.ini [SETTINGS]HOST_URI is invalid.: ftp://cb.example"));
    writeIni("HOST_URI=http://bad host:x");
    EXPECT_THROW(InspectedCybozuClient(), Poco::SyntaxException);
}

// Whatever the shape of HOST_URI or HV_PROXY_URI (no scheme, an unescaped "/" or "@" in the
// password, a password where the port would be), no part of its password reaches the log or
// the exception's message.
TEST_F(CybozuAPIClientTest, PasswordOfAnOddUriStaysOutOfTheLog) {
    for (const auto& c : QmsyTest::oddUriSettings("cb.example", "HOST_URI is invalid.: ")) {
        writeIni(c.lines);
        const size_t before = logText().size();
        std::string thrown;
        try {
            const InspectedCybozuClient client;
        } catch (const Poco::Exception& e) {
            thrown = e.displayText();
        }
        QmsyTest::expectPasswordKeptOut(c, logText().substr(before), thrown);
    }
}

// The proxy the connection will use: the settings' URI before their host and port; none without
// a host or for a port that is no port number, whatever the user.
TEST_F(CybozuAPIClientTest, ProxyOfTheSettings) {
    const struct {
        const char* lines;
        const char* host;
        int port;
        const char* user;
    } cases[] = {
        {"HV_PROXY_URI=http://uri-proxy:3128\nHV_PROXY_HOST=host-proxy\nHV_PROXY_PORT=9",
         "uri-proxy", 3128, ""},
        {"HV_PROXY_URI=https://uri-proxy", "uri-proxy", 443, ""},
        {"HV_PROXY_HOST=host-proxy\nHV_PROXY_PORT=9\nHV_PROXY_USER=pu\nHV_PROXY_PASSWORD=proxy-"
         "secret",
         "host-proxy", 9, "pu"},
        {"HV_PROXY_USER=pu\nHV_PROXY_PASSWORD=proxy-secret", "", 0, ""},
        {"HV_PROXY_HOST=host-proxy\nHV_PROXY_PORT=-1", "", 0, ""},
    };
    for (const auto& c : cases) {
        writeIni(std::string("HOST_URI=http://127.0.0.1:1\nBASIC_AUTH_USER=bu\n"
                             "BASIC_AUTH_PASSWORD=basic-secret\n") +
                 c.lines);
        const InspectedCybozuClient client;
        ASSERT_NE(nullptr, client.getConnection()) << c.lines;
        const Qmsy::Outbound::Proxy& proxy = client.getConnection()->proxy();
        EXPECT_EQ(c.host, proxy.host) << c.lines;
        EXPECT_EQ(c.port, proxy.port) << c.lines;
        EXPECT_EQ(c.user, proxy.user) << c.lines;
    }
    EXPECT_EQ(std::string::npos, logText().find("proxy-secret"));
    EXPECT_EQ(std::string::npos, logText().find("basic-secret"));
}

TEST_F(CybozuAPIClientTest, PeriodCountsMonthsFromTheUtcDate) {
    const struct {
        const char* now;
        const char* lines;
        const char* system;  // value of SETTINGS.SYNCHRONIZE_PERIOD_END in the system table
        int32_t begin;
        int32_t end;
    } cases[] = {
        {"2027-01-31 12:00:00", "", "", 20261231, 20270501},
        {"2027-05-15 12:00:00", "SYNCHRONIZE_PERIOD_DAY_BEGIN=2", "", 20270315, 20270815},
        {"2027-05-15 12:00:00", "SYNCHRONIZE_PERIOD_DAY_BEGIN=\nSYNCRONIZE_PERIOD_DAY_BEGIN=6", "",
         20261115, 20270815},
        {"2027-05-15 12:00:00", "SYNCHRONIZE_PERIOD_BEGIN=4\nSYNCHRONIZE_PERIOD_DAY_BEGIN=1", "",
         20270415, 20270815},
        {"2027-05-15 12:00:00", "SYNCRONIZE_PERIOD_END=2\nSYNCHRONIZE_PERIOD_DAY_END=0", "",
         20270415, 20270515},
        {"2027-05-15 12:00:00", "SYNCHRONIZE_PERIOD_END=5", "1", 20270415, 20270615},
        {"2027-03-31 00:00:00", "SYNCHRONIZE_PERIOD_BEGIN=-1\nSYNCHRONIZE_PERIOD_END=11", "",
         20270501, 20280302},
    };
    auto& system = Qmsy::Service::ServiceManager::getInstance().getSystemService();
    for (const auto& c : cases) {
        setClock(c.now);
        system.setValue("SETTINGS.SYNCHRONIZE_PERIOD_END", c.system);
        writeIni(std::string("ACCESS_METHOD=local\n") + c.lines);
        const InspectedCybozuClient client;
        EXPECT_EQ(c.begin, client.getPeriodBeginDate()) << c.now << " " << c.lines;
        EXPECT_EQ(c.end, client.getPeriodEndDate()) << c.now << " " << c.lines;
        EXPECT_TRUE(client.getPeriodBegin().dateOnly);
        EXPECT_EQ(0, client.getPeriodEnd().hours);
    }
    EXPECT_NE(std::string::npos,
              logText().find("pmsy.ini [SETTINGS]SYNCHRONIZE_PERIOD_DAY_BEGIN: 20270501"));
    EXPECT_NE(std::string::npos,
              logText().find("pmsy.ini [SETTINGS]SYNCHRONIZE_PERIOD_DAY_END: 20280302"));

    // Shortly after midnight in Tokyo the UTC date is still the day before.
    const QmsyTest::ScopedTimezone tokyo("Asia/Tokyo");
    system.setValue("SETTINGS.SYNCHRONIZE_PERIOD_END", "");
    setClock("2027-05-14 15:30:00");
    writeIni("ACCESS_METHOD=local");
    EXPECT_EQ(20270414, InspectedCybozuClient().getPeriodBeginDate());

    writeIni("ACCESS_METHOD=local\nSYNCHRONIZE_PERIOD_BEGIN=1x");
    EXPECT_THROW(InspectedCybozuClient(), boost::bad_lexical_cast);
}

// An event from `first` to `last` (compact forms) as a timed entry, an all-day entry or a
// repeat condition, or with no days at all.
std::shared_ptr<CybozuSchedule> event(const std::string& kind, const std::string& first,
                                      const std::string& last) {
    auto schedule = std::make_shared<CybozuSchedule>();
    if (kind == "datetime") {
        auto entry = std::make_shared<CybozuSchedule::DateTime>();
        entry->setStart(first);
        entry->setEnd(last);
        schedule->addDatetime(entry);
    } else if (kind == "date") {
        auto entry = std::make_shared<CybozuSchedule::Date>();
        entry->setStart(first);
        entry->setEnd(last);
        schedule->addDate(entry);
    } else if (kind == "repeat") {
        schedule->setEventType(CybozuSchedule::EVENT_TYPE_REPEAT);
        auto info = std::make_shared<CybozuSchedule::RepeatInfo>();
        auto condition = std::make_shared<CybozuSchedule::RepeatInfo::Condition>();
        condition->setType(CybozuSchedule::CONDITION_TYPE_WEEK);
        condition->setStartDate(first);
        condition->setEndDate(last);
        info->setCondition(condition);
        schedule->setRepeatInfo(info);
    }
    return schedule;
}

TEST_F(CybozuAPIClientTest, RangeTestsAgainstThePeriod) {
    setClock("2027-01-31 12:00:00");
    writeIni("ACCESS_METHOD=local\nSYNCHRONIZE_PERIOD_END=2");
    const InspectedCybozuClient client;
    ASSERT_EQ(20261231, client.getPeriodBeginDate());
    ASSERT_EQ(20270331, client.getPeriodEndDate());
    const struct {
        const char* kind;
        const char* first;
        const char* last;
        bool in;
    } cases[] = {
        {"datetime", "20270215T100000", "20270215T110000", true},
        {"datetime", "20261220T100000", "20270105T110000", true},
        {"datetime", "20261230T100000", "20261230T235959", false},
        {"datetime", "20270331T230000", "", true},
        {"date", "20270401", "20270401", false},
        {"date", "20261231", "20261231", true},
        {"repeat", "20270401", "", false},
        {"repeat", "20260101", "", true},
        {"repeat", "20260101", "20260630", false},
        {"none", "", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, client.isScheduleInPeriod(event(c.kind, c.first, c.last)))
            << c.kind << " " << c.first << " " << c.last;
    }
    const auto inside = event("date", "20270301", "20270301");
    const auto outside = event("date", "20270501", "20270501");
    EXPECT_TRUE(client.isInPeriod(outside, "1", "20270331"));
    EXPECT_FALSE(client.isInPeriod(inside, "2", "20261230"));
    EXPECT_TRUE(client.isInPeriod(inside, "3", "20300101"));
    EXPECT_FALSE(client.isInPeriod(outside, "3", "20270301"));
    EXPECT_THROW(client.isInPeriod(inside, "1", "2027-03-01"), boost::bad_lexical_cast);
    EXPECT_THROW(client.isScheduleInPeriod(event("datetime", "bad", "")), boost::bad_lexical_cast);
}

TEST_F(CybozuAPIClientTest, CacheKeepsPrivateCopies) {
    writeIni("ACCESS_METHOD=local");
    InspectedCybozuClient client;
    auto first = std::make_shared<CybozuSchedule>();
    first->setId("7");
    first->setPlan("first");
    client.cacheSchedule(first);
    first->setPlan("changed after caching");
    EXPECT_EQ("first", client.getCachedSchedule("7")->getPlan());

    auto later = first->clone();
    later->setPlan("later");
    client.cacheSchedule(later);
    auto copy = client.getCachedSchedule("7");
    EXPECT_EQ("later", copy->getPlan());
    copy->setPlan("changed by the caller");
    EXPECT_EQ("later", client.getCachedSchedule("7")->getPlan());
    EXPECT_EQ(nullptr, client.getCachedSchedule("8"));

    client.uncacheSchedule("7", "1");
    EXPECT_EQ(nullptr, client.getCachedSchedule("7"));
    EXPECT_FALSE(client.isRemovedSchedule("7"));
    client.uncacheSchedule("never-cached", "3");
    EXPECT_TRUE(client.isRemovedSchedule("never-cached"));
}

TEST(CybozuPasswordMaskTest, EveryPasswordElementIsMasked) {
    using Qmsy::API::detail::maskPasswords;
    const struct {
        std::string xml;
        std::string masked;
    } cases[] = {
        {"<a><Password>plain</Password></a>", "<a><Password>********</Password></a>"},
        {"<a xmlns:w=\"urn:w\"><w:Password>x&amp;y&lt;</w:Password></a>",
         "<a xmlns:w=\"urn:w\"><w:Password>********</w:Password></a>"},
        {"<a><Password>パス<b>in</b><![CDATA[c]]></Password><Password/></a>",
         "<a><Password>********</Password><Password>********</Password></a>"},
        {"<a><Passwords>kept</Passwords><b Password=\"attr\"/></a>",
         "<a><Passwords>kept</Passwords><b Password=\"attr\"/></a>"},
    };
    for (const auto& c : cases) {
        const std::string masked = maskPasswords(c.xml);
        EXPECT_NE(std::string::npos, masked.find(c.masked)) << masked;
        EXPECT_EQ(0u, masked.find("<?xml")) << masked;
    }
    EXPECT_EQ("(unreadable body)", maskPasswords("<a><Password>x</Password>"));
}

class CybozuAPIClientExchangeTest : public QmsyTest::CybozuTransportTest {};

TEST_P(CybozuAPIClientExchangeTest, TracedRequestShowsNoPassword) {
    useStandin();
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    ASSERT_TRUE(client.authenticate(taro));
    auto yamada = cybozuUser("山田", "");
    yamada.setPassword(toMs932("秘密の<&>"));
    EXPECT_FALSE(client.authenticate(yamada));

    const std::string log = logText();
    EXPECT_EQ(2u, occurrences(log, "<Password>********</Password>"));
    EXPECT_EQ(2u, occurrences(log, "USERSID[-1] requestBody : <?xml"));
    for (const std::string secret : {"taro &amp;&lt;pass&gt;", "taro &<pass>", "秘密"}) {
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
        EXPECT_EQ(std::string::npos, log.find(toMs932(secret))) << secret;
    }
    EXPECT_NE(std::string::npos, log.find("USERSID[-1] responseBody : "));
    EXPECT_NE(std::string::npos, log.find("USERSID[-1] status: 200 reason: "));
    EXPECT_NE(std::string::npos, log.find("USERSID[-1] content-type : application/soap+xml"));
    const auto requests = standin().requestLog();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("accepted", QmsyTest::textOf(requests[0], "credentials"));
    EXPECT_EQ("refused", QmsyTest::textOf(requests[1], "credentials"));
    EXPECT_EQ(GetParam() == QmsyTest::Transport::HTTP ? "http" : "local",
              QmsyTest::textOf(requests[0], "transport"));
    EXPECT_EQ("page=PApiBase", QmsyTest::textOf(requests[0], "query"));
    EXPECT_TRUE(requests[0].at("problems").get<picojson::array>().empty());
}

TEST_P(CybozuAPIClientExchangeTest, ReplyOtherThan200IsNotReadAndThrows) {
    useStandin();
    addFault(
        {"status", "--status", "500", "--reason", "Boom", "--body", "SECRET-BODY", "--count", "1"});
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    taro.setSyncUsersId(7);
    try {
        client.authenticate(taro);
        ADD_FAILURE() << "no exception";
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ(toMs932("USERSID[7] APIアクセス時にエラーレスポンスが返却されました。"),
                  e.message());
        EXPECT_EQ(0, e.code());
    }
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find(toMs932("USERSID[7] アクセスできません status: 500, reason: Boom")));
    EXPECT_EQ(std::string::npos, log.find("responseBody"));
    if (GetParam() == QmsyTest::Transport::HTTP) {
        EXPECT_EQ(std::string::npos, log.find("SECRET-BODY"));
    }
    EXPECT_EQ(std::string::npos, log.find(toMs932("ユーザ認証API問い合わせが失敗")));
    EXPECT_NE(std::string::npos, log.find(toMs932("USERSID[7] ▲ユーザ認証API問い合せ終了 (")));

    // The same client goes on with a fresh connection.
    EXPECT_TRUE(client.authenticate(taro));
    EXPECT_EQ("2", taro.getId());
}

TEST_P(CybozuAPIClientExchangeTest, ApiWaitPausesOnlyTheOperationsThatAskForIt) {
    useStandin("API_WAIT=500");
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    ASSERT_TRUE(client.authenticate(taro));
    EXPECT_EQ(std::vector<int32_t>{500}, takePauses());
    EXPECT_EQ(3, client.getUsersCount(taro, "all"));
    EXPECT_EQ(3u, client.getAllUsers(taro).size());
    EXPECT_TRUE(takePauses().empty());
    client.getUserInfo(taro, 1);
    EXPECT_EQ(std::vector<int32_t>{500}, takePauses());

    useStandin("API_WAIT=-1");
    InspectedCybozuClient noWait;
    ASSERT_TRUE(noWait.authenticate(taro));
    EXPECT_TRUE(takePauses().empty());
}

// A reply with more element names than the document builder's pool holds fails the call as
// a reply that cannot be read, in place of the library's failure; the client reads the next
// reply as usual.
TEST_P(CybozuAPIClientExchangeTest, ReplyWithTooManyNamesIsOneThatCannotBeRead) {
    useStandin();
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    for (const std::size_t names : {std::size_t{600}, std::size_t{4000}}) {
        addFault(
            {"hostile", "--shape", "many-names", "--size", std::to_string(names), "--count", "1"});
        const size_t before = logText().size();
        EXPECT_FALSE(client.authenticate(taro)) << names;
        const std::string log = logText().substr(before);
        EXPECT_NE(std::string::npos,
                  log.find(toMs932("ユーザ認証API問い合わせが失敗\\n") + PARSE_FAILED + "\n"))
            << names;
        EXPECT_EQ(std::string::npos, log.find("Pool")) << names;
    }
    EXPECT_TRUE(client.authenticate(taro));
}

CYBOZU_BOTH_TRANSPORTS(CybozuAPIClientExchangeTest);

TEST_F(CybozuAPIClientTest, BasicAuthorizationGoesWithEveryRequest) {
    useStandin(QmsyTest::Transport::HTTP, "BASIC_AUTH_USER=gate\nBASIC_AUTH_PASSWORD=gate-secret");
    standin().tool({"option", "basicAuth", "gate:gate-secret"});
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    EXPECT_TRUE(client.authenticate(taro));
    EXPECT_EQ(3, client.getUsersCount(taro, "all"));
    const auto requests = standin().requestLog();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests) {
        const auto& headers = request.at("headers").get<picojson::object>();
        EXPECT_EQ("Basic gate:********", headers.at("authorization").to_str());
        EXPECT_EQ("Keep-Alive", headers.at("connection").to_str());
    }
    EXPECT_EQ(std::string::npos, logText().find("gate-secret"));
}

// A peer that sends a byte every 300 ms would hold a per-read time-out of one second for
// half a minute; API_TIMEOUT bounds the whole exchange instead.
TEST_F(CybozuAPIClientTest, DribblingPeerIsCutAtApiTimeout) {
    QmsyTest::DribblingServer peer(QmsyTest::DribblingServer::replyHead(100), std::string(100, ' '),
                                   std::chrono::milliseconds(300));
    writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(peer.port()) + "\nAPI_TIMEOUT=1");
    InspectedCybozuClient client;
    auto taro = cybozuUser("taro", "taro &<pass>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.authenticate(taro));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_NE(std::string::npos,
              logText().find(toMs932("ユーザ認証API問い合わせが失敗\\nTimeout: no whole exchange "
                                     "within the time-out of 1 seconds")));
}

// Replies that would overflow the stack (deep nesting), take minutes (a token the document
// builder reads whole) or a gigabyte (empty elements) fail the call as replies that cannot
// be read, at once; a fault's long diagnosis reaches the log cut, and so does the traced
// reply. "At once" is told by the processor time the client spends (the stand-in is another
// process), which a busy machine does not stretch as it stretches the wall clock.
TEST_F(CybozuAPIClientTest, HostileRepliesFailTheCallInBoundedTime) {
    const std::size_t huge = 30u << 20;
    const struct {
        const char* shape;
        std::size_t size;
        std::string failure;
    } cases[] = {
        {"deep-fault", 100000, PARSE_FAILED},
        {"deep-body", 200000, PARSE_FAILED},
        {"long-attribute", huge, PARSE_FAILED},
        {"empty-elements", Qmsy::API::CybozuAPIBaseResponse::MAX_REPLY_NODES + 1, PARSE_FAILED},
        {"many-names", 100000, PARSE_FAILED},
        {"long-diagnosis", huge, "30000: " + std::string(256, 'd') + "...(31457280 bytes)"},
    };
    for (const auto& c : cases) {
        useStandin(QmsyTest::Transport::HTTP);
        addFault({"hostile", "--shape", c.shape, "--size", std::to_string(c.size)});
        InspectedCybozuClient client;
        auto taro = cybozuUser("taro", "taro &<pass>");
        const size_t before = logText().size();
        const std::clock_t start = std::clock();
        EXPECT_FALSE(client.authenticate(taro)) << c.shape;
        EXPECT_LT(std::clock() - start, 60 * CLOCKS_PER_SEC) << c.shape;
        const std::string log = logText().substr(before);
        EXPECT_NE(std::string::npos,
                  log.find(toMs932("ユーザ認証API問い合わせが失敗\\n") + c.failure + "\n"))
            << c.shape;
        EXPECT_LT(longestLine(log), 4096u) << c.shape;
    }
}

// The stand-in over HTTPS with a test authority.
class CybozuAPIClientHttpsTest : public QmsyTest::CybozuClientTest {
  public:
    static void SetUpTestSuite() {
        CybozuClientTest::SetUpTestSuite();
        work_ = std::make_unique<QmsyTest::TempDir>();
        https_ =
            std::make_unique<QmsyTest::SoapStandin>(standin().stateDir(), true, work_->file("tls"));
    }
    static void TearDownTestSuite() {
        https_.reset();
        work_.reset();
        CybozuClientTest::TearDownTestSuite();
    }

  protected:
    // A login lookup of taro through a new client of `host` at `port` (the stand-in's by
    // default), trusting only `caFile`.
    bool logInAt(const std::string& host, const std::string& caFile, int port = 0) {
        const QmsyTest::TrustedAuthority trusted(caFile, dir_.file("no-authorities"));
        writeIni("HOST_URI=https://" + host + ":" + std::to_string(port ? port : https_->port()));
        InspectedCybozuClient client;
        auto taro = cybozuUser("taro", "taro &<pass>");
        return client.authenticate(taro);
    }

    static std::unique_ptr<QmsyTest::TempDir> work_;
    static std::unique_ptr<QmsyTest::SoapStandin> https_;
};

std::unique_ptr<QmsyTest::TempDir> CybozuAPIClientHttpsTest::work_;
std::unique_ptr<QmsyTest::SoapStandin> CybozuAPIClientHttpsTest::https_;

TEST_F(CybozuAPIClientHttpsTest, VerifiedChainAndName) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        EXPECT_TRUE(logInAt(host, https_->caFile())) << host;
    }
    const auto requests = standin().requestLog();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("https", QmsyTest::textOf(requests[0], "transport"));
    EXPECT_EQ(std::string::npos, logText().find("no TLS"));

    EXPECT_FALSE(logInAt("localhost", dir_.file("no-such-authority.pem")))
        << "an unknown authority";
    EXPECT_NE(std::string::npos, logText().find(toMs932("ユーザ認証API問い合わせが失敗\\n")));
    EXPECT_EQ(2u, standin().requestLog().size());

    // A server whose certificate, from the trusted authority, names another host.
    const QmsyTest::SoapStandin elsewhere(dir_.file("elsewhere-state"), true,
                                          dir_.file("elsewhere"), "cybozu.test");
    EXPECT_FALSE(logInAt("localhost", elsewhere.caFile(), elsewhere.port()))
        << "a name the certificate does not hold";
    EXPECT_NE(std::string::npos, logText().find("application verification failure"));
    EXPECT_TRUE(elsewhere.requestLog().empty());
}

// A server that closes a connection kept alive, with TLS's closing alert or without it (the
// connection's end alone, which the TLS layer reports as a failure of its own): while it was
// idle, the next lookup goes on a new connection at once; as the lookup comes, before any byte
// of the reply, the lookup is sent once more on a new connection, with a warning line.
TEST_F(CybozuAPIClientHttpsTest, ALookupOnAConnectionTheServerClosedGoesOnANewOne) {
    using QmsyTest::ScriptedHttpServer;
    const QmsyTest::TrustedAuthority trusted(https_->caFile(), dir_.file("no-authorities"));
    for (const auto ending : {ScriptedHttpServer::AfterStep::CLOSE,
                              ScriptedHttpServer::AfterStep::CLOSE_WITHOUT_ALERT}) {
        for (const bool whileIdle : {true, false}) {
            const std::string what =
                std::string(ending == ScriptedHttpServer::AfterStep::CLOSE ? "closing alert"
                                                                           : "no closing alert") +
                (whileIdle ? ", while idle" : ", as the lookup came");
            QmsyTest::SoapAnswers soap(std::map<std::string, std::string>{
                {"BaseGetUsersByLoginName",
                 R"(<base:BaseGetUsersByLoginNameResponse xmlns:base="urn:base"><returns>)"
                 R"(<user key="2"/></returns></base:BaseGetUsersByLoginNameResponse>)"}});
            ScriptedHttpServer peer(soap.responder(), work_->file("tls/server.pem"),
                                    work_->file("tls/server.key"));
            writeIni("HOST_URI=https://127.0.0.1:" + std::to_string(peer.port()));
            InspectedCybozuClient client;
            auto taro = cybozuUser("taro", "pw");
            ASSERT_TRUE(client.authenticate(taro)) << what;
            const size_t before = logText().size();
            if (whileIdle) {
                EXPECT_TRUE(peer.closeIdle(ending)) << what;
            } else {
                soap.takeNext({std::string(), ending});
            }

            EXPECT_TRUE(client.authenticate(taro)) << what;
            std::vector<int> connections;
            for (const auto& request : peer.requests()) {
                connections.push_back(request.connection);
            }
            const std::vector<int> expected =
                whileIdle ? std::vector<int>{1, 2} : std::vector<int>{1, 1, 2};
            EXPECT_EQ(expected, connections) << what;
            EXPECT_EQ(whileIdle ? 0u : 1u,
                      occurrences(logText().substr(before),
                                  "[W][test] - USERSID[-1] BaseGetUsersByLoginName failed on a "
                                  "kept-alive connection before any reply came"))
                << what << logText().substr(before);
        }
    }
}

}  // namespace
