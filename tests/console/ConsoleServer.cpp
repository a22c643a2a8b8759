/*
 * Runs the console behind a real HTTP server for black-box tests. start calls the
 * console_server.py tool with a seed of groups and users and reads back one JSON line giving the
 * port, install root, log paths and taro's groupware number. It then points the ServiceManager at
 * that root so the test reads the same store. Every request goes through send on a new Poco
 * session to 127.0.0.1. login and loginTaro build on exchange: they check the login redirect, take
 * the session id from its cookie and follow the redirect as a browser would.
 */
#include "tests/console/ConsoleServer.h"

#include <picojson.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>

#include <regex>

#include "store/ServiceManager.h"
#include "store/UserService.h"
#include "store/Users.h"
#include "tests/console/CgiProcess.h"

namespace QmsyTest {

namespace {

// Parsed by the tool as the seed of groups and users; "admin" is the only one flagged admin, and
// "taro" is looked up below.
constexpr char SEED[] = R"({
  "groups": [{"key": "hq", "name": "本社", "children": [{"key": "sales", "name": "営業部"}]}],
  "users": [
    {"login": "admin", "password": "admin-pass", "name": "管理 花子", "admin": true, "groups": ["hq"]},
    {"login": "taro", "password": "taro-pass", "name": "山田 太郎", "groups": ["sales"]},
    {"login": "hanako", "password": "hanako-pass", "name": "佐藤 花子"},
    {"login": "ichiro", "password": "ichiro-pass", "name": "鈴木 一郎", "groups": ["sales"]}
  ]
})";

}  // namespace

void ConsoleServerTest::start(const std::vector<std::string>& options) {
    const std::string seed = work_.write("seed.json", SEED);
    std::vector<std::string> argv = {QMSY_PYTHON,
                                     QMSY_CONSOLE_SERVER,
                                     "start",
                                     "--work",
                                     work_.file("srv"),
                                     "--binary",
                                     consoleBinary(),
                                     "--pages",
                                     QMSY_PAGE_DIR,
                                     "--seed",
                                     seed,
                                     "--link",
                                     "--log-level",
                                     "DEBUG"};
    // Caller options come after the fixed ones, so the tool sees them last.
    argv.insert(argv.end(), options.begin(), options.end());
    const std::string line = runTool(argv);
    picojson::value info;
    // picojson::parse returns an empty error text on success; on failure ASSERT_EQ returns from
    // start, leaving port_ at 0 and the paths empty.
    ASSERT_EQ("", picojson::parse(info, line)) << line;
    // JSON numbers come back as double and are narrowed to the port's 16 bits.
    port_ = static_cast<Poco::UInt16>(info.get("port").get<double>());
    root_ = info.get("root").to_str();
    log_ = info.get("log").to_str();
    relay_ = info.get("relay").to_str();
    relayDir_ = info.get("relayDir").to_str();
    // to_str gives the number's text whether the tool wrote it as a number or a string, and stoi
    // reads it back.
    taro_ = std::stoi(info.get("users").get("taro").to_str());
    // From here the store the test sees is the console's own.
    Qmsy::Service::ServiceManager::setBase(root_, "zezoda.did");
}

void ConsoleServerTest::stop() {
    runTool({QMSY_PYTHON, QMSY_CONSOLE_SERVER, "stop", "--work", work_.file("srv")});
}

Answer ConsoleServerTest::exchange(const std::string& method, const std::string& uri,
                                   const std::string& cookie, const std::string& body,
                                   const std::string& host) {
    // An empty cookie sends no Cookie header at all, rather than an empty "sync_session=".
    return send(method, uri, cookie.empty() ? std::string() : "sync_session=" + cookie, body, host);
}

Answer ConsoleServerTest::getWithCookies(const std::string& query, const std::string& cookies) {
    return send("GET", "/cgi-bin/hvtm/zezoda.did" + query, cookies, "", "");
}

Answer ConsoleServerTest::send(const std::string& method, const std::string& uri,
                               const std::string& cookies, const std::string& body,
                               const std::string& host) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port_);
    Poco::Net::HTTPRequest request(method, uri, Poco::Net::HTTPMessage::HTTP_1_1);
    if (!host.empty()) {
        request.setHost(host);
    }
    if (!cookies.empty()) {
        request.set("Cookie", cookies);
    }
    // Only a POST gets the form content type and an exact Content-Length; a GET sends its empty
    // body with neither.
    if (method == Poco::Net::HTTPRequest::HTTP_POST) {
        request.setContentType("application/x-www-form-urlencoded");
        request.setContentLength(static_cast<std::streamsize>(body.size()));
    }
    session.sendRequest(request) << body;
    Poco::Net::HTTPResponse response;
    std::istream& in = session.receiveResponse(response);
    Answer answer;
    answer.status = response.getStatus();
    // Set-Cookie headers are read from the first one until a header of another name, in the order
    // received.
    for (auto it = response.find("Set-Cookie"); it != response.end() && it->first == "Set-Cookie";
         ++it) {
        answer.cookies.push_back(it->second);
    }
    // Missing Location gives "", which tests compare against directly.
    answer.location = response.get("Location", "");
    answer.contentType = response.getContentType();
    Poco::StreamCopier::copyToString(in, answer.body);
    return answer;
}

Answer ConsoleServerTest::get(const std::string& query, const std::string& cookie) {
    return exchange("GET", "/cgi-bin/hvtm/zezoda.did" + query, cookie);
}

Answer ConsoleServerTest::login(const std::string& loginId, const std::string& password, bool form,
                                std::string& cookie) {
    // Fields are sent unencoded, so login ids and passwords must not hold "&", "=" or "%".
    const std::string fields = "page=login&uid=" + loginId + "&pass=" + password;
    const Answer answer =
        form ? exchange("POST", "/cgi-bin/hvtm/zezoda.did", "", fields) : get("?" + fields);
    EXPECT_EQ(303, answer.status) << answer.body;
    // Either start page is accepted; which one the login leads to is left to the console.
    EXPECT_TRUE(answer.location == "zezoda.did?page=am" || answer.location == "zezoda.did?page=cs")
        << answer.location;
    EXPECT_EQ("\n", answer.body) << "no page, only the line feed every answer ends with";
    EXPECT_EQ(1u, answer.cookies.size()) << answer.body;
    // Matches the whole header: a 36-character hex-and-dash id followed by exactly these
    // attributes.
    static const std::regex line("sync_session=([0-9a-f-]{36}); HttpOnly; SameSite=Lax");
    std::smatch match;
    if (!answer.cookies.empty() && std::regex_match(answer.cookies[0], match, line)) {
        cookie = match[1].str();
    } else {
        // When no cookie matches, `cookie` keeps its old value and the start page below is fetched
        // with it.
        ADD_FAILURE() << (answer.cookies.empty() ? "(no cookie)" : answer.cookies[0]);
    }
    // The Location is relative, such as "zezoda.did?page=am", and is resolved against the
    // console's directory.
    return exchange("GET", "/cgi-bin/hvtm/" + answer.location, cookie);
}

int32_t ConsoleServerTest::loginTaro(std::string& cookie) {
    std::string admin;
    // The administrator must log in first, and the session cookie it returns is discarded.
    login("admin", "admin-pass", false, admin);
    login("taro", "taro-pass", false, cookie);
    // The users row is read from the store after taro's login; it is dereferenced unchecked.
    return Qmsy::Service::ServiceManager::getInstance()
        .getUserService()
        .findUsersByHvUserId(taro_)
        ->getId();
}

std::string ConsoleServerTest::log() const {
    return TempDir::read(log_);
}

std::string ConsoleServerTest::standinLog() const {
    return TempDir::read(root_ + "/data/standin/requests.log");
}

std::string ConsoleServerTest::serverLog() const {
    return TempDir::read(work_.file("srv/log/error.log"));
}

}  // namespace QmsyTest
