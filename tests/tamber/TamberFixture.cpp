#include "tests/tamber/TamberFixture.h"

#include <Poco/Net/HTTPResponse.h>

#include <sstream>

#include "client/tamber/HvTAPIClient.h"
#include "net/Exchange.h"
#include "runtime/Logger.h"
#include "store/ServiceManager.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedHttpServer.h"

namespace QmsyTest {

namespace {

std::string seedPath() {
    return std::string(QMSY_STANDIN_DIR) + "/seed.py";
}

}  // namespace

// Runs seed.py and returns its standard output; a nonzero exit fails the test with the first
// argument and the error text, but does not stop it.
std::string seedTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {QMSY_PYTHON, seedPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ChildResult result = runChild(command);
    EXPECT_EQ(0, result.status) << "seed.py " << arguments.front() << ": " << result.errors;
    return result.output;
}

// Two users, admin and taro, both with password "pw". A non-empty extra goes after them inside the
// same top-level object, so it must be one or more "key": value members.
std::string standardSeed(const std::string& extra) {
    return R"({"users": [)"
           R"({"login": "admin", "password": "pw", "name": "管理 花子", "admin": true},)"
           R"({"login": "taro", "password": "pw", "name": "山田 太郎"}])" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

// Each line of requests.log is one JSON value; a parse error fails the test, and values that are
// not objects are dropped.
std::vector<picojson::object> readRequestLog(const std::string& stateDir) {
    std::vector<picojson::object> entries;
    std::istringstream in(TempDir::read(stateDir + "/requests.log"));
    for (std::string line; std::getline(in, line);) {
        picojson::value value;
        const std::string error = picojson::parse(value, line);
        EXPECT_TRUE(error.empty()) << error;
        if (value.is<picojson::object>()) {
            entries.push_back(value.get<picojson::object>());
        }
    }
    return entries;
}

void TamberTest::SetUp() {
    // Roots the service manager at the test's temporary directory before any test uses it.
    Qmsy::Service::ServiceManager::setBase(dir_.path(), "zezoda.did");
}

// The ini is rewritten on each call, but the logger is configured only on the first, so later
// calls change settings and never the log level or file.
void TamberTest::writeIni(const std::string& settingsLines) {
    const std::string ini =
        dir_.write("qmsy/bin/qmsy.ini",
                   "LOG_LEVEL=TRACE\nFILE_PATH=client.log\n[SETTINGS]\n" + settingsLines + "\n");
    if (!loggerConfigured_) {
        logger_.configure(ini, "test");
        loggerConfigured_ = true;
    }
}

std::string TamberTest::logText() const {
    return TempDir::read(dir_.file("qmsy/bin/client.log"));
}

void TamberTest::installStandin(const std::string& seed) {
    const std::string seedFile = dir_.write("seed.json", seed);
    seedTool({"init", "--root", dir_.path(), "--seed", seedFile});
}

// After this, readRequestLog sees only requests made later.
void TamberTest::clearRequestLog() const {
    seedTool({"log", "--clear", "--dir", stateDir()});
}

void TamberTest::addFault(const std::vector<std::string>& arguments) const {
    // Extra arguments follow the state directory unchanged.
    std::vector<std::string> command = {"fault", "--dir", stateDir()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    seedTool(command);
}

std::vector<picojson::object> TamberTest::memos() const {
    std::vector<picojson::object> result;
    picojson::value state;
    const std::string error = picojson::parse(state, TempDir::read(stateDir() + "/memos.json"));
    // An unreadable or unparsable memos.json, or one without "memos", gives an empty list rather
    // than a failure.
    if (!error.empty() || !state.is<picojson::object>() ||
        !state.get<picojson::object>().count("memos")) {
        return result;
    }
    for (const picojson::value& memo :
         state.get<picojson::object>().at("memos").get<picojson::array>()) {
        result.push_back(memo.get<picojson::object>());
    }
    return result;
}

std::string StandinClientTest::transportName(const ::testing::TestParamInfo<bool>& info) {
    // Names the two instances of a parameterised test: true runs over HTTP, false through a local
    // child.
    return info.param ? "Http" : "LocalChild";
}

void StandinClientTest::TearDown() {
    // The server is reset first, so its stop runs before the base teardown.
    server_.reset();
    TamberTest::TearDown();
}

void StandinClientTest::useStandin(const std::string& seed, const std::string& settingsLines) {
    installStandin(seed);
    // A server is started only for HTTP; pointAtStandin then reads its port, so it must come
    // after.
    if (overHttp()) {
        server_ = std::make_unique<StandinServer>(stateDir(), dir_.file("srv"), false);
    }
    pointAtStandin(settingsLines);
}

void StandinClientTest::pointAtStandin(const std::string& settingsLines) {
    if (overHttp()) {
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(server_->port()) + "\n" +
                 settingsLines);
    } else {
        writeIni("ACCESS_METHOD=local\n" + settingsLines);
    }
}

// Starts serve.py as a daemon and reads one JSON object from its output. A failed start or any
// other output throws, so the test errors before using the server. caFile is kept only when the
// script gives it as a string.
StandinServer::StandinServer(const std::string& stateDir, const std::string& workDir, bool https,
                             const std::string& certName)
    : workDir_(workDir) {
    std::vector<std::string> command = {QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/serve.py",
                                        "start",     "--dir",
                                        stateDir,    "--work",
                                        workDir,     "--daemon"};
    if (https) {
        command.push_back("--https");
    }
    if (!certName.empty()) {
        command.push_back("--cert-name");
        command.push_back(certName);
    }
    const ChildResult result = runChild(command);
    if (result.status != 0) {
        throw std::runtime_error("serve.py start failed: " + result.errors);
    }
    picojson::value info;
    const std::string error = picojson::parse(info, result.output);
    if (!error.empty() || !info.is<picojson::object>()) {
        throw std::runtime_error("serve.py printed " + result.output);
    }
    const picojson::object& object = info.get<picojson::object>();
    port_ = static_cast<int>(object.at("port").get<double>());
    if (object.count("caFile") && object.at("caFile").is<std::string>()) {
        caFile_ = object.at("caFile").get<std::string>();
    }
}

// Stops the daemon by its work directory; the result is not checked.
StandinServer::~StandinServer() {
    runChild(
        {QMSY_PYTHON, std::string(QMSY_STANDIN_DIR) + "/serve.py", "stop", "--work", workDir_});
}

MembersResponse::MembersResponse(std::vector<std::string> names) : names_(std::move(names)) {}

// The base parse runs first, and nothing is read when readReply gives no reply. Each requested
// name found in the reply is kept with its value in request order; names not found are left out.
void MembersResponse::parse(const std::string& body) {
    HvTAPIBaseResponse::parse(body);
    picojson::value root;
    if (!readReply(root)) {
        return;
    }
    for (const std::string& name : names_) {
        std::string value;
        if (readMember(root.get<picojson::object>(), name, value)) {
            read_.emplace_back(name, value);
        }
    }
}

// The first value read under the name, or empty when it was not read.
std::string MembersResponse::member(const std::string& name) const {
    for (const auto& entry : read_) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return std::string();
}

// Rethrows any transport error and parses the body only on HTTP 200; the raw body is returned
// either way, so callers can inspect a failing reply.
std::string exchange(Qmsy::Outbound::Transport& transport, Qmsy::API::HvTAPIBaseRequest& request,
                     const std::string& body, Qmsy::API::HvTAPIBaseResponse& response) {
    const Qmsy::Outbound::Exchanged exchanged =
        Qmsy::Outbound::exchange(transport, request, body, response, {});
    exchanged.rethrow();
    if (static_cast<Poco::Net::HTTPResponse&>(response).getStatus() ==
        Poco::Net::HTTPResponse::HTTP_OK) {
        response.parse(exchanged.body);
    }
    return exchanged.body;
}

// Logs in as admin with the seed password. ASSERT_EQ returns from this function on failure,
// leaving the three outputs untouched.
void logIn(Qmsy::Outbound::Transport& transport, std::string& sessionId, std::string& token,
           std::string& userId) {
    CertifyRequest request;
    MembersResponse response;
    exchange(transport, request, request.buildBody("admin", "pw"), response);
    ASSERT_EQ("ok", response.getStatus()) << response.getErrorMessage();
    sessionId = response.member("rssid");
    token = response.member("STOKEN");
    userId = response.member("id");
}

// Gives each request's connection number and first form field: its value when that field is cmd,
// otherwise the field's name. A body without '&' counts as one field.
std::vector<std::string> commandsByConnection(const ScriptedHttpServer& peer) {
    std::vector<std::string> seen;
    for (const ScriptedHttpServer::Request& request : peer.requests()) {
        const std::string field = request.body.substr(0, request.body.find('&'));
        const std::string::size_type equals = field.find('=');
        const std::string name = field.substr(0, equals);
        seen.push_back(
            std::to_string(request.connection) + " " +
            (name == "cmd" && equals != std::string::npos ? field.substr(equals + 1) : name));
    }
    return seen;
}

}  // namespace QmsyTest
