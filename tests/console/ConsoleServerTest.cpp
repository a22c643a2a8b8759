// The console under lighttpd beside the groupware stand-in, reached over HTTP as a browser
// reaches it.
#include <gtest/gtest.h>
#include <picojson.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <regex>
#include <thread>
#include <vector>

#include "console/CgiRequest.h"
#include "console/oauth/OAuthExchange.h"
#include "runtime/IniReader.h"
#include "store/Auth.h"
#include "store/LogService.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "store/jrv/src/AuthDAO.h"
#include "tests/console/CgiProcess.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/ConsoleServer.h"
#include "tests/console/OAuthTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextCount.h"

using Qmsy::readIniValue;

namespace {

using QmsyTest::sjis;

using QmsyTest::Answer;
using QmsyTest::ConsoleServerTest;

bool isMenu(const Answer& answer) {
    return answer.body.find("zezoda.did?page=aul") != std::string::npos;
}

// The relay link of a calendar settings form; empty without one.
std::string authUrlOf(const Answer& form) {
    std::smatch match;
    return std::regex_search(form.body, match, std::regex("id=\"auth-link\" href=\"([^\"]*)\""))
               ? match[1].str()
               : std::string();
}

// The relay's answer to its link, as the browser follows it.
Answer relayAnswer(const std::string& authUrl) {
    const Poco::URI relay(authUrl);
    Poco::Net::HTTPClientSession session(relay.getHost(), relay.getPort());
    Poco::Net::HTTPRequest request("GET", relay.getPathAndQuery(),
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    session.receiveResponse(response).ignore(std::numeric_limits<std::streamsize>::max());
    Answer answer;
    answer.status = response.getStatus();
    answer.location = response.get("Location", "");
    return answer;
}

// Where the relay sends the browser back to, on the console at `port`: path and query.
std::string backFromRelay(const std::string& authUrl, Poco::UInt16 port) {
    const Answer relayed = relayAnswer(authUrl);
    EXPECT_EQ(302, relayed.status) << authUrl;
    const Poco::URI back(relayed.location);
    EXPECT_EQ(port, back.getPort());
    return back.getPathAndQuery();
}

// The access token stored for users row `usersId`.
std::string accessTokenOf(int32_t usersId) {
    return Qmsy::Service::ServiceManager::getInstance()
        .getUserService()
        .findAuth(usersId)
        ->getAccessToken();
}

// A return of the relay to the page of `query` ("page=cs") that no link of the console asked
// for: a nonce of no link, with a token enciphered under the console's relay key.
std::string forgedReturnTo(const std::string& query) {
    const std::string key =
        readIniValue(PathResolver::getPath(PathType::INI_FILE), "SETTINGS", "OAUTH_RELAY_KEY", "");
    return "/cgi-bin/hvtm/zezoda.did?" + query + "&n=" + std::string(64, 'a') + "&token=" +
           Qmsy::OAuth::OAuthExchange::percentEncode(
               QmsyTest::tokenOf(QmsyTest::tokenJson(9), key));
}

// The page a browser shows after a login answered with `refused`: the address of its Location
// loaded with the cookie it set (name and value, without the attributes).
Answer refusalShown(Poco::UInt16 port, const Answer& refused) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port);
    Poco::Net::HTTPRequest request("GET", "/cgi-bin/hvtm/" + refused.location,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    if (!refused.cookies.empty()) {
        request.set("Cookie", refused.cookies[0].substr(0, refused.cookies[0].find(';')));
    }
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    Answer answer;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), answer.body);
    answer.status = response.getStatus();
    answer.location = response.get("Location", "");
    return answer;
}

TEST_F(ConsoleServerTest, AdministratorsFirstLoginRegistersEveryUserAndShowsTheMenu) {
    std::string cookie;
    const Answer menu = login("admin", "admin-pass", false, cookie);
    EXPECT_TRUE(isMenu(menu)) << menu.body;

    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const auto rows = users.listUsers(0, 0, 0);
    ASSERT_EQ(4u, rows->size());
    for (const Qmsy::DB::Users& row : *rows) {
        EXPECT_EQ(0, row.getStatus()) << row.getHvUserId();
        for (int32_t type : {PathType::CALENDAR_DB, PathType::CALENDAR_LINK_DB,
                             PathType::HALVERNS_USER_DB, PathType::USER_DB}) {
            EXPECT_TRUE(std::filesystem::exists(
                PathResolver::getPartPath(type, std::to_string(row.getId()))));
        }
    }
    // Without a page the administrator lands on the menu again.
    EXPECT_TRUE(isMenu(get("", cookie)));
}

TEST_F(ConsoleServerTest, UsersLandOnTheirPageAndLaterLoginsEndEarlierCookies) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    std::string first;
    const Answer user = login("taro", "taro-pass", true, first);
    EXPECT_FALSE(isMenu(user));
    EXPECT_NE(std::string::npos, log().find("page: cs"));

    const Answer refused = get("?page=am", first);
    EXPECT_NE(std::string::npos, refused.body.find(sjis("管理者でなければ表示できません。")));
    EXPECT_TRUE(refused.cookies.empty());

    std::string second;
    login("taro", "taro-pass", false, second);
    EXPECT_NE(first, second);
    const Answer stale = get("?page=am", first);
    EXPECT_NE(std::string::npos,
              stale.body.find(
                  sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")));
    EXPECT_NE(std::string::npos, get("?page=am", second).body.find(sjis("管理者でなければ")));
    EXPECT_TRUE(isMenu(get("?page=am", admin))) << "other users' sessions stay";
}

TEST_F(ConsoleServerTest, RequestsWithoutSessionOrWithWrongPassword) {
    const Answer none = get("?page=am");
    EXPECT_EQ(200, none.status);
    EXPECT_TRUE(none.cookies.empty());
    EXPECT_NE(
        std::string::npos,
        none.body.find(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")));

    const Answer refused = get("?page=login&uid=admin&pass=wrong");
    EXPECT_EQ(303, refused.status);
    ASSERT_EQ(1u, refused.cookies.size());
    EXPECT_EQ(0u, refused.cookies[0].find("sync_login_refusal=")) << "no session";
    EXPECT_NE(std::string::npos,
              refusalShown(port_, refused).body.find(sjis("認証に失敗しました。")));
    EXPECT_EQ(std::string::npos, log().find("wrong")) << "no password reaches the log";
}

TEST_F(ConsoleServerTest, OptionMenuLinksLogIn) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port_);
    Poco::Net::HTTPRequest request("GET", "/optionmenu/", Poco::Net::HTTPMessage::HTTP_1_1);
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::string page;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), page);
    std::smatch link;
    ASSERT_TRUE(std::regex_search(
        page, link,
        std::regex("href=\"(/cgi-bin/hvtm/zezoda.did\\?page=login&amp;uid=admin[^\"]*)\"")))
        << page;
    const std::string uri = std::regex_replace(link[1].str(), std::regex("&amp;"), "&");
    ASSERT_NE(std::string::npos, uri.find("pass=admin-pass")) << uri;
    // The login is answered with "303 See Other" to the start page, without the login's
    // parameters: the browser's address and history never hold the password, and a reload
    // of the page shown logs in no more.
    const Answer answer = exchange("GET", uri, "");
    EXPECT_EQ(303, answer.status);
    EXPECT_EQ("zezoda.did?page=am", answer.location);
    ASSERT_EQ(1u, answer.cookies.size());
    const std::string cookie = answer.cookies[0].substr(13, 36);
    const Answer menu = exchange("GET", "/cgi-bin/hvtm/" + answer.location, cookie);
    EXPECT_EQ(200, menu.status);
    EXPECT_TRUE(isMenu(menu));
    EXPECT_TRUE(menu.cookies.empty());
}

// A refused login by the option menu's link is sent on, without a session, to an address that
// holds neither its login id nor its password, which shows the refusal as the login's form
// shows it on its own address: a wrong password, a user the administrator has not registered
// yet; a groupware that fails, where the password is the right one, is told there by the
// console's general text in place of the groupware's own (the cookie names one of the
// console's texts, no text of its own).
TEST_F(ConsoleServerTest, ARefusedLoginByLinkIsShownOnAnAddressWithoutItsPassword) {
    const std::string seedTool = std::string(QMSY_STANDIN_DIR) + "/seed.py";
    const std::string standin = root_ + "/data/standin";
    const struct {
        const char* password;
        const char* fault;  // the groupware's answer to the user information, when it fails
        const char* message;
        const char* key;  // of the refusal cookie
    } cases[] = {
        {"taro-wrong", nullptr, "認証に失敗しました。", "authentication-failed"},
        {"taro-pass", nullptr, "管理者の認証が完了していません。", "not-registered"},
        {"taro-pass", "503", nullptr, "system-error"},
    };
    for (const auto& c : cases) {
        if (c.fault != nullptr) {
            QmsyTest::runTool({QMSY_PYTHON, seedTool, "fault", "status", "--status", c.fault,
                               "--cmd", "constructmsetcmduserinfo", "--dir", standin});
        }
        const std::string fields = std::string("page=login&uid=taro&pass=") + c.password;
        const Answer posted = exchange("POST", "/cgi-bin/hvtm/zezoda.did", "", fields);
        EXPECT_EQ(200, posted.status) << c.password;
        EXPECT_TRUE(posted.cookies.empty()) << c.password;
        if (c.message != nullptr) {
            EXPECT_NE(std::string::npos, posted.body.find(sjis(c.message))) << posted.body;
        }

        const Answer linked = get("?" + fields);
        EXPECT_EQ(303, linked.status) << c.password;
        EXPECT_EQ("zezoda.did?page=lr", linked.location);
        EXPECT_EQ("\n", linked.body);
        ASSERT_EQ(1u, linked.cookies.size()) << c.password;
        EXPECT_EQ(std::string("sync_login_refusal=") + c.key + "; HttpOnly; SameSite=Lax",
                  linked.cookies[0]);
        const Answer shown = refusalShown(port_, linked);
        EXPECT_EQ(200, shown.status);
        if (c.message != nullptr) {
            EXPECT_EQ(posted.body, shown.body) << c.password;
        } else {
            EXPECT_NE(std::string::npos,
                      shown.body.find(
                          sjis("システムエラーが発生しました。時間を置いて再度お試しください。")))
                << shown.body;
        }
        EXPECT_EQ(shown.body, refusalShown(port_, linked).body) << "a reload: " << c.password;
    }
    QmsyTest::runTool({QMSY_PYTHON, seedTool, "faults", "--clear", "--dir", standin});
    // Without the cookie the address sends the person back through the option menu.
    EXPECT_NE(
        std::string::npos,
        get("?page=lr")
            .body.find(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")));
    EXPECT_EQ(std::string::npos, log().find("taro-pass"));
}

TEST_F(ConsoleServerTest, BodiesOverTheConsolesCapAreRefusedUnreadByTheServer) {
    const std::string bound = std::to_string(Qmsy::CGI::CgiRequest::MAX_BODY_LENGTH) + " bytes";
    const std::string before = log();
    const Answer refused = exchange("POST", "/cgi-bin/hvtm/zezoda.did", "",
                                    std::string(Qmsy::CGI::CgiRequest::MAX_BODY_LENGTH + 1, 'a'));
    EXPECT_EQ(413, refused.status) << bound;
    EXPECT_EQ(before, log()) << "the console did not run";

    const Answer taken = exchange("POST", "/cgi-bin/hvtm/zezoda.did", "",
                                  std::string(Qmsy::CGI::CgiRequest::MAX_BODY_LENGTH, 'a'));
    EXPECT_EQ(200, taken.status) << bound;
}

TEST_F(ConsoleServerTest, EveryAnswerKeepsItsAddressFromCachesAndReferrers) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port_);
    Poco::Net::HTTPRequest request("GET", "/cgi-bin/hvtm/zezoda.did?page=am",
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::string page;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), page);
    EXPECT_EQ("no-referrer", response.get("Referrer-Policy", ""));
    EXPECT_EQ("no-store", response.get("Cache-Control", ""));
}

bool listens(Poco::UInt16 port) {
    try {
        Poco::Net::StreamSocket socket(Poco::Net::SocketAddress("127.0.0.1", port));
        return true;
    } catch (const Poco::Net::NetException&) {
        return false;
    }
}

// The relay stand-in runs beside the console with a key made for this tree, the history
// has rows to show, and stop ends everything.
TEST_F(ConsoleServerTest, TheRelayAndTheSeededHistoryComeWithTheTreeAndStopWithIt) {
    const std::string ini = PathResolver::getPath(PathType::INI_FILE);
    EXPECT_EQ(relay_, readIniValue(ini, "SETTINGS", "OAUTH_RELAY_URL", ""));
    EXPECT_EQ("http", readIniValue(ini, "SETTINGS", "CALLBACK_SCHEME", ""));
    const std::string key = readIniValue(ini, "SETTINGS", "OAUTH_RELAY_KEY", "");
    EXPECT_TRUE(std::regex_match(key, std::regex("[A-Za-z0-9]{16}"))) << key;
    EXPECT_NE(std::string::npos,
              QmsyTest::TempDir::read(relayDir_ + "/control.json").find('"' + key + '"'));
    for (const char* file : {"server.json", "log/relay.out", "log/error.log"}) {
        EXPECT_EQ(std::string::npos, QmsyTest::TempDir::read(work_.file("srv/") + file).find(key))
            << file;
    }
    const Poco::URI relay(relay_);
    Poco::Net::HTTPClientSession session(relay.getHost(), relay.getPort());
    Poco::Net::HTTPRequest request("GET", "/oauth/onpre?state=x", Poco::Net::HTTPMessage::HTTP_1_1);
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    session.receiveResponse(response);
    EXPECT_EQ(400, response.getStatus()) << "a state of another key";

    // The administrator's first login makes the second groupware user users id 2, whose four
    // rows of the last day at levels 30 to 60 the history pages show.
    std::string cookie;
    login("admin", "admin-pass", false, cookie);
    auto& service = Qmsy::Service::ServiceManager::getInstance();
    EXPECT_EQ(taro_, service.getUserService().findUsersById(2)->getHvUserId());
    // (Early in a month last month's four rows of its last day count too.)
    const int32_t shown = service.getLogService().countForUser(2, 30, 30, -7);
    EXPECT_TRUE(shown == 4 || shown == 8) << shown;
    EXPECT_LT(0, service.getLogService().countAll(20, 30, -7));

    stop();
    EXPECT_FALSE(listens(port_));
    EXPECT_FALSE(listens(relay.getPort()));
}

// The user's calendar settings page as a browser reaches it: the form, a save with the form
// token, the JSON answer, a held lock, and the Google authorisation through the relay
// stand-in and back.
TEST_F(ConsoleServerTest, TheCalendarSettingsPageAndTheRelayRoundTrip) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    auto& service = Qmsy::Service::ServiceManager::getInstance().getUserService();
    auto taro = service.findUsersByHvUserId(taro_);
    taro->setStatus(10);
    service.saveUsers(*taro);

    std::string cookie;
    const Answer form = login("taro", "taro-pass", true, cookie);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(form.body, match, std::regex("name=\"ftoken\" value=\"([0-9a-f]{64})\"")))
        << form.body;
    // What every POST of the form carries: the session's form token and taro's account.
    const std::string tokenFields =
        "ftoken=" + match[1].str() + "&account=" + std::to_string(taro_);
    EXPECT_NE(std::string::npos,
              form.body.find("name=\"account\" value=\"" + std::to_string(taro_) + "\""));
    EXPECT_EQ(0u, authUrlOf(form).find(relay_ + "/oauth/onpre?state=")) << form.body;

    const std::string path = "/cgi-bin/hvtm/zezoda.did";
    const std::string fields =
        "page=cs&update=1&status=sync&target=caldav&timezone=Asia%2FTokyo&calendar_url=" +
        Qmsy::OAuth::OAuthExchange::percentEncode("https://dav.example.test/cal/") +
        "&calendar_id=dav-user&calendar_password=dav-pass";
    EXPECT_NE(std::string::npos,
              exchange("POST", path, cookie, fields)
                  .body.find(sjis("不正なリクエストです。ページを開き直してください。")));
    EXPECT_EQ(10, service.findUsersById(taro->getId())->getStatus());
    const Answer saved = exchange("POST", path, cookie, tokenFields + "&" + fields);
    EXPECT_NE(std::string::npos, saved.body.find(sjis("更新が完了しました。"))) << saved.body;
    EXPECT_EQ("https://dav.example.test/cal/", service.findUser(taro->getId())->getCalendarUrl());
    EXPECT_EQ(20, service.findUsersById(taro->getId())->getStatus());

    const Answer json = exchange("POST", path, cookie, tokenFields + "&type=json&sync=1");
    EXPECT_EQ("{\"status\":\"success\"}\n", json.body);
    EXPECT_EQ(10, service.findUsersById(taro->getId())->getTrigger());

    const std::string lock = Qmsy::Service::UserService::getLockPath(taro->getId());
    std::filesystem::create_directories(lock + "/B");
    const Answer busy = exchange("POST", path, cookie, tokenFields + "&type=json&" + fields);
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" +
                  sjis("ユーザがロックされているため更新できません。") + "\"}\n",
              busy.body);
    std::filesystem::remove_all(lock);

    // The link is offered once the Google target is stored.
    EXPECT_EQ(std::string::npos, get("?page=cs", cookie).body.find("id=\"auth-link\""));
    const Answer google =
        exchange("POST", path, cookie,
                 tokenFields +
                     "&page=cs&update=1&status=stop&target=google&timezone=Asia%2FTokyo"
                     "&google_calendar_id=taro%40example.com");
    EXPECT_NE(std::string::npos, google.body.find(sjis("更新が完了しました。"))) << google.body;

    // The relay sends the browser back with the token; the console takes it once and sends
    // the browser on to the page without nonce and token, which tells the outcome.
    const std::string first = backFromRelay(authUrlOf(get("?page=cs", cookie)), port_);
    const Answer taken = exchange("GET", first, cookie);
    EXPECT_EQ(303, taken.status);
    EXPECT_EQ("zezoda.did?page=cs", taken.location);
    const Answer landing = get("?page=cs", cookie);
    EXPECT_NE(std::string::npos, landing.body.find("data-state=\"enabled\"")) << landing.body;
    EXPECT_NE(std::string::npos, landing.body.find(sjis("Google 認証が完了しました。")));
    auto auth = service.findAuth(taro->getId());
    EXPECT_EQ("ya29.standin-access-1", auth->getAccessToken());
    EXPECT_EQ("3600", auth->getExpiresIn());
    EXPECT_EQ(5, service.findUser(taro->getId())->getCalendarAuthType());

    // A later authorisation replaces it; replaying the older return stores nothing, and
    // tells no failure over the token stored.
    const std::string second = backFromRelay(authUrlOf(landing), port_);
    EXPECT_EQ(303, exchange("GET", second, cookie).status);
    EXPECT_EQ("ya29.standin-access-2", service.findAuth(taro->getId())->getAccessToken());
    for (const std::string& replayed : {first, second}) {
        const Answer again = exchange("GET", replayed, cookie);
        EXPECT_EQ(303, again.status);
        EXPECT_EQ("zezoda.did?page=cs", again.location);
        EXPECT_EQ(std::string::npos,
                  get("?page=cs", cookie).body.find(sjis("Google認証に失敗しました。")));
    }
    EXPECT_EQ("ya29.standin-access-2", service.findAuth(taro->getId())->getAccessToken());
    // The same return in another session is not taken.
    EXPECT_EQ(303, exchange("GET", second, admin).status);
    EXPECT_NE(std::string::npos,
              get("?page=cs", admin).body.find(sjis("Google認証に失敗しました。")));
    EXPECT_EQ("ya29.standin-access-2", service.findAuth(taro->getId())->getAccessToken());
    EXPECT_EQ(std::string::npos, log().find("ya29.standin-access"));
}

// Tokens whose lifetime is not whole seconds from 0 to one year, or whose texts are empty or
// hold more than visible ASCII, are refused as they come back from the relay.
TEST_F(ConsoleServerTest, TheRelaysTokensAreTakenOnlyWithinTheirRanges) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    auto& service = Qmsy::Service::ServiceManager::getInstance().getUserService();
    auto taro = service.findUsersByHvUserId(taro_);
    std::string cookie;
    login("taro", "taro-pass", false, cookie);
    const std::string relayTool = std::string(QMSY_STANDIN_DIR) + "/../relay/relay.py";
    const struct {
        const char* token;  // members that replace the relay's own
        bool taken;
    } cases[] = {
        {R"({"expires_in":-5})", false},
        {R"({"expires_in":1e308})", false},
        {R"({"expires_in":31536001})", false},
        {R"({"access_token":"ya29 with a blank"})", false},
        {R"({"token_type":"Bearer\r\nX: y"})", false},
        {R"({"refresh_token":"1//\u3042"})", false},
        {R"({"expires_in":3600.5})", false},
        {R"({"expires_in":-0.0})", false},
        {R"({"expires_in":1e-300})", false},
        {R"({"access_token":""})", false},
        {R"({"token_type":""})", false},
        {R"({"refresh_token":""})", false},
        {R"({"expires_in":31536000})", true},
    };
    for (const auto& c : cases) {
        QmsyTest::runTool(
            {QMSY_PYTHON, relayTool, "mode", "success", "--dir", relayDir_, "--token", c.token});
        EXPECT_EQ(303,
                  exchange("GET", backFromRelay(authUrlOf(get("?page=cs", cookie)), port_), cookie)
                      .status)
            << c.token;
        const Answer landing = get("?page=cs", cookie);
        EXPECT_EQ(c.taken, landing.body.find("data-state=\"enabled\"") != std::string::npos)
            << c.token;
        EXPECT_EQ(!c.taken,
                  landing.body.find(sjis("Google認証に失敗しました。")) != std::string::npos)
            << c.token;
        EXPECT_EQ(c.taken, service.findAuth(taro->getId())->getId() != 0) << c.token;
    }
    EXPECT_EQ("31536000", service.findAuth(taro->getId())->getExpiresIn());
    EXPECT_NE(std::string::npos, log().find("token json lacks a usable member: expires_in"));
}

// Counts the writes of a user's tokens: a table of the user's auth file that a trigger on the
// auth table fills, whichever program writes.
class AuthWrites {
  public:
    explicit AuthWrites(int32_t usersId) {
        Qmsy::Service::ServiceManager::getInstance().getUserService().findAuth(usersId);
        dao_.open(PathResolver::getPartPath(PathType::AUTH_DB, std::to_string(usersId)));
        dao_.executeStatement("CREATE TABLE auth_writes(n INTEGER)");
        for (const char* event : {"INSERT", "UPDATE"}) {
            dao_.executeStatement(std::string("CREATE TRIGGER auth_") + event + " AFTER " + event +
                                  " ON auth BEGIN INSERT INTO auth_writes VALUES(1); END");
        }
    }
    int count() {
        const auto statement = dao_.createStatement("SELECT count(*) FROM auth_writes");
        const auto cursor = dao_.openCursor(*statement);
        return cursor->next() ? cursor->getInt(0) : -1;
    }

  private:
    Qmsy::DB::AuthDAO dao_;
};

// Returns of one link that come at once are taken once: the nonce is spent by one of them.
TEST_F(ConsoleServerTest, OfConcurrentReturnsOfOneLinkOneStoresItsToken) {
    std::string cookie;
    const int32_t taro = loginTaro(cookie);
    const std::string callback = backFromRelay(authUrlOf(get("?page=cs", cookie)), port_);
    AuthWrites writes(taro);

    constexpr int RETURNS = 6;
    std::promise<void> go;
    const std::shared_future<void> start = go.get_future().share();
    std::vector<std::future<Answer>> answers;
    for (int i = 0; i < RETURNS; ++i) {
        answers.push_back(std::async(std::launch::async, [&] {
            start.wait();
            return exchange("GET", callback, cookie);
        }));
    }
    go.set_value();
    for (auto& answer : answers) {
        const Answer taken = answer.get();
        EXPECT_EQ(303, taken.status);
        EXPECT_EQ("zezoda.did?page=cs", taken.location);
    }
    EXPECT_EQ(1, writes.count());
    EXPECT_EQ("ya29.standin-access-1", accessTokenOf(taro));
    // The others were refused: for the spent nonce, or for the lock the one held.
    const std::string text = log();
    std::size_t refused = 0;
    for (const std::string& refusal :
         {std::string("did not start, or took already"),
          "error: " + sjis("ユーザがロックされているため更新できません。")}) {
        refused += QmsyTest::occurrences(text, refusal);
    }
    EXPECT_EQ(static_cast<std::size_t>(RETURNS - 1), refused);
    EXPECT_EQ(303, exchange("GET", callback, cookie).status);
    EXPECT_EQ(1, writes.count()) << "nor later";
    // The page the browser then shows tells that the authorisation was stored, whichever
    // return answered last, once.
    const Answer landing = get("?page=cs", cookie);
    EXPECT_NE(std::string::npos, landing.body.find(sjis("Google 認証が完了しました。")))
        << landing.body;
    EXPECT_EQ(std::string::npos, landing.body.find(sjis("Google認証に失敗しました。")));
    const Answer again = get("?page=cs", cookie);
    EXPECT_EQ(std::string::npos, again.body.find(sjis("Google 認証が完了しました。")));
    EXPECT_EQ(std::string::npos, again.body.find(sjis("Google認証に失敗しました。")));
}

// A return that comes while the user's lock is held (a synchronisation run) stores nothing and
// leaves its link usable: the same return, once the lock is gone, stores its token.
TEST_F(ConsoleServerTest, AReturnUnderTheLockLeavesItsLinkUsable) {
    std::string cookie;
    const int32_t taro = loginTaro(cookie);
    const std::string callback = backFromRelay(authUrlOf(get("?page=cs", cookie)), port_);
    AuthWrites writes(taro);

    const std::string lock = Qmsy::Service::UserService::getLockPath(taro);
    std::filesystem::create_directories(lock + "/B");
    EXPECT_EQ(303, exchange("GET", callback, cookie).status);
    EXPECT_NE(
        std::string::npos,
        get("?page=cs", cookie).body.find(sjis("ユーザがロックされているため更新できません。")));
    EXPECT_EQ(0, writes.count());
    EXPECT_TRUE(std::filesystem::is_directory(lock + "/B"));
    std::filesystem::remove_all(lock);

    EXPECT_EQ(303, exchange("GET", callback, cookie).status);
    const Answer landing = get("?page=cs", cookie);
    EXPECT_NE(std::string::npos, landing.body.find(sjis("Google 認証が完了しました。")))
        << landing.body;
    EXPECT_NE(std::string::npos, landing.body.find("data-state=\"enabled\""));
    EXPECT_EQ(1, writes.count());
    EXPECT_EQ("ya29.standin-access-1", accessTokenOf(taro));
}

// A refused return never replaces a success: after a return stored its token, the same return
// once more (a double submit through a slow relay) and a forged one (a nonce of no link) store
// nothing and leave the page telling what it told, whether the success was shown yet or not.
TEST_F(ConsoleServerTest, ARefusedReturnNeverReplacesASuccess) {
    std::string cookie;
    const int32_t taro = loginTaro(cookie);
    const std::string forged = forgedReturnTo("page=cs");
    AuthWrites writes(taro);
    int stored = 0;
    for (const bool shownFirst : {false, true}) {
        const std::string callback = backFromRelay(authUrlOf(get("?page=cs", cookie)), port_);
        EXPECT_EQ(303, exchange("GET", callback, cookie).status);
        ++stored;
        if (shownFirst) {
            EXPECT_NE(std::string::npos,
                      get("?page=cs", cookie).body.find(sjis("Google 認証が完了しました。")));
        }
        for (const std::string& refused : {callback, forged}) {
            const Answer answer = exchange("GET", refused, cookie);
            EXPECT_EQ(303, answer.status) << shownFirst;
            EXPECT_EQ("zezoda.did?page=cs", answer.location) << shownFirst;
        }
        const Answer landing = get("?page=cs", cookie);
        EXPECT_EQ(std::string::npos, landing.body.find(sjis("Google認証に失敗しました。")))
            << shownFirst << landing.body;
        EXPECT_EQ(!shownFirst,
                  landing.body.find(sjis("Google 認証が完了しました。")) != std::string::npos)
            << shownFirst;
        EXPECT_NE(std::string::npos, landing.body.find("data-state=\"enabled\"")) << shownFirst;
        EXPECT_EQ(stored, writes.count()) << shownFirst;
    }
    EXPECT_EQ("ya29.standin-access-2", accessTokenOf(taro));
    // In a session that stored no token, the forged return is told refused.
    std::string admin;
    login("admin", "admin-pass", false, admin);
    EXPECT_EQ(303, exchange("GET", forged, admin).status);
    EXPECT_NE(std::string::npos,
              get("?page=cs", admin).body.find(sjis("Google認証に失敗しました。")));
}

// What the page tells of the relay's returns belongs to one login: a stored token that the
// page has not told yet is not told after a new login (in another browser), and after a new
// login a forged return is told refused, whatever returns of the earlier login stored.
TEST_F(ConsoleServerTest, AReturnsOutcomeBelongsToTheLoginThatSawIt) {
    std::string first;
    const int32_t taro = loginTaro(first);
    const std::string callback = backFromRelay(authUrlOf(get("?page=cs", first)), port_);
    EXPECT_EQ(303, exchange("GET", callback, first).status);
    EXPECT_EQ("ya29.standin-access-1", accessTokenOf(taro));

    std::string second;
    const Answer landing = login("taro", "taro-pass", false, second);
    EXPECT_NE(std::string::npos, landing.body.find("data-state=\"enabled\"")) << landing.body;
    EXPECT_EQ(std::string::npos, landing.body.find(sjis("Google 認証が完了しました。")));

    const std::size_t before = log().size();
    EXPECT_EQ(303, exchange("GET", forgedReturnTo("page=cs"), second).status);
    EXPECT_NE(std::string::npos,
              get("?page=cs", second).body.find(sjis("Google認証に失敗しました。")));
    EXPECT_EQ(std::string::npos,
              log().substr(before).find("a return of this page stored its token"));
    EXPECT_EQ("ya29.standin-access-1", accessTokenOf(taro));
}

// A return whose tokens cannot be written is answered with the redirect to the page, which
// asks to try again later; its link stays usable: the same return, once the token file can be
// written, stores its token.
TEST_F(ConsoleServerTest, AReturnWhoseTokensCannotBeWrittenLeavesItsLinkUsable) {
    std::string cookie;
    const int32_t taro = loginTaro(cookie);
    AuthWrites writes(taro);
    const std::string authFile = PathResolver::getPartPath(PathType::AUTH_DB, std::to_string(taro));
    const auto onAuthFile = [&](const std::string& sql) {
        Qmsy::DB::AuthDAO dao;
        dao.open(authFile);
        dao.executeStatement(sql);
    };
    const struct {
        const char* fault;
        std::function<void()> make;
        std::function<void()> mend;
    } faults[] = {
        {"the token file refuses the write, as a full disk would",
         [&] {
             for (const char* event : {"INSERT", "UPDATE"}) {
                 onAuthFile(std::string("CREATE TRIGGER full_") + event + " BEFORE " + event +
                            " ON auth BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
             }
         },
         [&] {
             onAuthFile("DROP TRIGGER full_INSERT");
             onAuthFile("DROP TRIGGER full_UPDATE");
         }},
        {"the token file cannot be written: its journal's place is taken",
         [&] { std::filesystem::create_directory(authFile + "-journal"); },
         [&] { std::filesystem::remove(authFile + "-journal"); }},
    };
    int stored = 0;
    for (const auto& f : faults) {
        const std::string callback = backFromRelay(authUrlOf(get("?page=cs", cookie)), port_);
        f.make();
        const Answer failed = exchange("GET", callback, cookie);
        f.mend();
        EXPECT_EQ(303, failed.status) << f.fault << failed.body;
        EXPECT_EQ("zezoda.did?page=cs", failed.location) << f.fault;
        EXPECT_EQ(stored, writes.count()) << f.fault;
        EXPECT_NE(
            std::string::npos,
            get("?page=cs", cookie)
                .body.find(sjis("システムエラーが発生しました。時間を置いて再度お試しください。")))
            << f.fault;

        EXPECT_EQ(303, exchange("GET", callback, cookie).status) << f.fault;
        const Answer landing = get("?page=cs", cookie);
        EXPECT_NE(std::string::npos, landing.body.find(sjis("Google 認証が完了しました。")))
            << f.fault << landing.body;
        EXPECT_EQ(++stored, writes.count()) << f.fault;
        EXPECT_EQ("ya29.standin-access-" + std::to_string(stored), accessTokenOf(taro)) << f.fault;
    }
    EXPECT_NE(std::string::npos, log().find("tokens of a Google authorisation not stored"));
}

// A request that read the session before a return of the relay and saves it afterwards (the
// user list keeps the group tree there) leaves the spent nonce spent.
TEST_F(ConsoleServerTest, ASessionSavedAfterAReturnKeepsItsNonceSpent) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    auto& service = Qmsy::Service::ServiceManager::getInstance().getUserService();
    const int32_t taro = service.findUsersByHvUserId(taro_)->getId();
    const std::string page = "?page=acs&uid=" + std::to_string(taro_);
    const std::string callback = backFromRelay(authUrlOf(get(page, admin)), port_);
    AuthWrites writes(taro);

    // The user list reads the session, then waits on the groupware's group tree.
    QmsyTest::runTool({QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/seed.py", "fault", "slow",
                       "--cmd", "setcmdgroups", "--seconds", "5", "--count", "1", "--dir",
                       root_ + "/data/standin"});
    std::future<Answer> list =
        std::async(std::launch::async, [&] { return get("?page=aul", admin); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (log().find("output template: revevu_aul.tpl") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Answer taken = exchange("GET", callback, admin);
    EXPECT_EQ(303, taken.status);
    EXPECT_EQ(1, writes.count());
    ASSERT_EQ(std::future_status::timeout, list.wait_for(std::chrono::seconds(0)))
        << "the list has saved the session before the return";
    const Answer shown = list.get();
    EXPECT_NE(std::string::npos, shown.body.find(sjis("山田 太郎"))) << shown.body;

    // The same link again: refused, and the page tells what the return that took it did;
    // once that is shown, the link is refused without a word over the token stored.
    EXPECT_EQ(303, exchange("GET", callback, admin).status);
    EXPECT_NE(std::string::npos, get(page, admin).body.find(sjis("Google 認証が完了しました。")));
    EXPECT_EQ(303, exchange("GET", callback, admin).status);
    const Answer again = get(page, admin);
    EXPECT_EQ(std::string::npos, again.body.find(sjis("Google認証に失敗しました。")));
    EXPECT_EQ(std::string::npos, again.body.find(sjis("Google 認証が完了しました。")));
    EXPECT_EQ(1, writes.count());
    // The group tree the list read is kept beside the spent nonce.
    EXPECT_NE(std::string::npos, Qmsy::Service::ServiceManager::getInstance()
                                     .getSessionService()
                                     .findBySessionId(admin)
                                     ->getContent("groupInfo")
                                     .find(sjis("営業部")));
}

// The link's callback names the configured host whatever the browser sends; without that
// setting, only a Host header that is a host gives a link, and the relay hands tokens only to
// the console it serves.
TEST_F(ConsoleServerTest, HostileHostHeadersGiveNoLink) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    const std::string ini = PathResolver::getPath(PathType::INI_FILE);
    const std::string key = readIniValue(ini, "SETTINGS", "OAUTH_RELAY_KEY", "");
    const std::string own = "http://127.0.0.1:" + std::to_string(port_) + "/";
    const Answer configured = exchange("GET", "/cgi-bin/hvtm/zezoda.did?page=cs", admin, "",
                                       "evil.test:" + std::to_string(port_));
    EXPECT_EQ(0u, QmsyTest::callbackOf(authUrlOf(configured), key).find(own))
        << authUrlOf(configured);

    // Without CALLBACK_HOST the request's host is taken, when it is one.
    const std::string text = QmsyTest::TempDir::read(ini);
    std::ofstream(ini, std::ios::trunc)
        << std::regex_replace(text, std::regex("CALLBACK_HOST=[^\n]*\n"), "");
    const std::string longHost = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                 std::string(63, 'c') + "." + std::string(63, 'd');
    for (const std::string& host : {longHost, std::string("a..b"), std::string("-x.test")}) {
        const Answer hostile = exchange("GET", "/cgi-bin/hvtm/zezoda.did?page=cs", admin, "", host);
        if (hostile.status != 200) {
            continue;  // refused by the web server already
        }
        EXPECT_NE(std::string::npos, hostile.body.find("id=\"auth-unavailable\"")) << host;
        EXPECT_EQ(std::string::npos, hostile.body.find("id=\"auth-link\"")) << host;
    }
    EXPECT_NE(std::string::npos, log().find("callback url cannot be made: HTTP_HOST"));
    // A trailing dot names the same host: the callback is the console's own, which the relay
    // serves.
    const Answer dotted = exchange("GET", "/cgi-bin/hvtm/zezoda.did?page=cs", admin, "",
                                   "127.0.0.1.:" + std::to_string(port_));
    EXPECT_EQ(0u, QmsyTest::callbackOf(authUrlOf(dotted), key).find(own)) << authUrlOf(dotted);
    EXPECT_EQ(302, relayAnswer(authUrlOf(dotted)).status);
    const Answer elsewhere =
        exchange("GET", "/cgi-bin/hvtm/zezoda.did?page=cs", admin, "", "evil.test");
    const std::string authUrl = authUrlOf(elsewhere);
    EXPECT_EQ(0u, QmsyTest::callbackOf(authUrl, key).find("http://evil.test/")) << authUrl;
    EXPECT_EQ(400, relayAnswer(authUrl).status) << "the relay does not serve evil.test";
}

// When the groupware no longer knows the session of the login, the pages send no login of
// their own (they have no login id) and ask to come back through the option menu.
TEST_F(ConsoleServerTest, AnExpiredGroupwareSessionAsksForTheOptionMenu) {
    std::string admin;
    login("admin", "admin-pass", false, admin);
    std::string taro;
    login("taro", "taro-pass", false, taro);
    const std::string stateDir = root_ + "/data/standin";
    QmsyTest::runTool(
        {QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/seed.py", "expire", "--dir", stateDir});
    const std::size_t before = standinLog().size();

    const std::string option =
        sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
    EXPECT_NE(std::string::npos, get("?page=aul", admin).body.find(option));
    EXPECT_EQ("{\"status\":\"error\",\"message\":\"" + option + "\"}\n",
              get("?page=aul&type=json&gid=all&page_no=2", admin).body);
    EXPECT_NE(std::string::npos, get("?page=cs", taro).body.find(option));
    EXPECT_NE(std::string::npos,
              get("?page=acs&uid=" + std::to_string(taro_), admin).body.find(option));
    const std::string requests = standinLog().substr(before);
    EXPECT_NE(std::string::npos, requests.find("unknown session")) << requests;
    EXPECT_EQ(std::string::npos, requests.find("certify")) << "no login reached the groupware";
    EXPECT_NE(std::string::npos, log().find("no login id: no login is sent"));

    // Through the option menu again, the pages work.
    login("admin", "admin-pass", false, admin);
    EXPECT_NE(std::string::npos, get("?page=aul", admin).body.find(sjis("山田 太郎")));
}

TEST_F(ConsoleServerTest, InstallTreeIsNotServed) {
    for (const char* path :
         {"/cgi-bin/hvtm/qmsy/bin/qmsy.ini", "/cgi-bin/hvtm/data/version",
          "/cgi-bin/hvtm/qmsy/page/revevu_html.tpl", "/cgi-bin/hvtm/data/standin/directory.json",
          "/cgi-bin/hvtm/zezoda-remote.so"}) {
        EXPECT_EQ(403, exchange("GET", path, "").status) << path;
    }
}

}  // namespace
