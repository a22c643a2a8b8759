/*
 * Test support for the Cybozu client. SoapStandin runs serve.py as a child process, learns its
 * port (and a CA file for HTTPS) from the first JSON line it prints, and resets, faults or
 * inspects its state through seed.py runs against the same state directory. SoapAnswers scripts
 * replies for a ScriptedHttpServer by SOAP action, with queued one-off steps served first.
 * CybozuTest shares one SoapStandin and temporary directory across a suite, reseeding and pointing
 * ServiceManager at a per-test directory in SetUp. writeIni configures the "test"-tagged log that
 * logText reads back. The remaining helpers cover transports, database rows, XML, the TZ variable
 * and test strings.
 */
#include "tests/cybozu/CybozuFixture.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/StreamCopier.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "client/cybozu/CybozuAPILogger.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/Clock.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Users.h"
#include "tests/support/ChildProcess.h"

namespace QmsyTest {

// JSON given to seed.py init. The ids here are what the tests expect: users 1 to 3, organizations
// 10 and 11, and a third user with an empty password and no organizations.
const char* const CYBOZU_SEED = R"({
  "organizations": [{"key": "sales", "id": "10", "name": "営業部"},
                    {"key": "dev", "id": "11", "name": "開発部"}],
  "users": [
    {"login": "admin", "password": "admin-pass", "name": "管理 花子", "id": "1",
     "organizations": ["sales"]},
    {"login": "taro", "password": "taro &<pass>", "name": "山田 太郎", "id": "2",
     "organizations": ["sales", "dev"]},
    {"login": "山田", "password": "", "name": "山田 三郎", "id": "3"}
  ]
})";

const std::string PARSE_FAILED = Qmsy::toMs932("レスポンスXMLの解析に失敗しました");

namespace {

// Directory holding serve.py and seed.py, fixed at build time.
const std::string STANDIN = QMSY_CYBOZU_STANDIN_DIR;

}  // namespace

// HvTUser holds MS932 text, so both fields are converted from UTF-8. The sync id is left at its
// default.
Qmsy::Entity::HvTUser cybozuUser(const std::string& loginUtf8, const std::string& passwordUtf8) {
    Qmsy::Entity::HvTUser user;
    user.setLoginId(Qmsy::toMs932(loginUtf8));
    user.setPassword(Qmsy::toMs932(passwordUtf8));
    return user;
}

// State is seeded before the server starts, and seed.py needs only stateDir_, not child_. The
// https option adds the work directory and certificate name to the command.
SoapStandin::SoapStandin(const std::string& stateDir, bool https, const std::string& workDir,
                         const std::string& certName)
    : stateDir_(stateDir) {
    seed();
    std::vector<std::string> command = {QMSY_PYTHON, STANDIN + "/serve.py", "--dir", stateDir_,
                                        "--stop-on-eof"};
    if (https) {
        command.insert(command.end(), {"--https", "--work", workDir, "--cert-name", certName});
    }
    // The stand-in also stops when the test's end of its input closes, should the test die.
    child_ = std::make_unique<PipedChild>(command, std::string(), true);
    // The first output line must be a JSON object, and picojson::parse returns an empty string on
    // success. Any other line is thrown back in the error. The port arrives as a JSON number,
    // hence the read as double.
    const std::string line = child_->readLine();
    picojson::value info;
    if (!picojson::parse(info, line).empty() || !info.is<picojson::object>()) {
        throw std::runtime_error("serve.py printed " + line);
    }
    const picojson::object& object = info.get<picojson::object>();
    port_ = static_cast<int>(object.at("port").get<double>());
    if (object.count("caFile")) {
        caFile_ = object.at("caFile").to_str();
    }
}

SoapStandin::~SoapStandin() = default;

// The seed file sits next to the state directory, not inside it. The inner scope closes and
// flushes the stream before seed.py reads the file. A non-empty root adds --root.
void SoapStandin::seed(const std::string& seed, const std::string& root) const {
    const std::string file = stateDir_ + ".seed.json";
    {
        std::ofstream out(file, std::ios::trunc);
        out << seed;
    }
    if (root.empty()) {
        tool({"init", "--seed", file});
    } else {
        tool({"init", "--seed", file, "--root", root});
    }
}

// Every seed.py run gets --dir and this state directory after the caller's arguments. A nonzero
// exit throws with the first argument and the tool's error output. Otherwise the tool's output is
// returned.
std::string SoapStandin::tool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {QMSY_PYTHON, STANDIN + "/seed.py"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"--dir", stateDir_});
    const ChildResult result = runChild(command);
    if (result.status != 0) {
        throw std::runtime_error("seed.py " + arguments.front() + " failed: " + result.errors);
    }
    return result.output;
}

// One JSON object per line. Lines that fail to parse or are not objects are skipped without
// notice.
std::vector<picojson::object> SoapStandin::requestLog() const {
    std::vector<picojson::object> entries;
    std::istringstream in(TempDir::read(stateDir_ + "/requests.log"));
    for (std::string line; std::getline(in, line);) {
        picojson::value value;
        if (picojson::parse(value, line).empty() && value.is<picojson::object>()) {
            entries.push_back(value.get<picojson::object>());
        }
    }
    return entries;
}

// build() must run before getRequestBody() is sent. The reply is read in full and returned
// whatever the status. The response is parsed only on HTTP 200; on other statuses it is left
// unparsed.
std::string SoapStandin::exchange(Qmsy::API::CybozuAPIBaseRequest& request,
                                  Qmsy::API::CybozuAPIBaseResponse& response) const {
    Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(port_));
    session.setKeepAlive(true);
    request.build();
    session.sendRequest(request) << request.getRequestBody();
    std::istream& in = session.receiveResponse(response);
    std::string reply;
    Poco::StreamCopier::copyToString(in, reply);
    // The cast selects the HTTP status getter rather than the response's own getStatus, which
    // returns "ok" or "ng".
    if (static_cast<Poco::Net::HTTPResponse&>(response).getStatus() ==
        Poco::Net::HTTPResponse::HTTP_OK) {
        response.parseEnvelope(reply);
    }
    return reply;
}

SoapAnswers::SoapAnswers(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {}

// Replaces any body already scripted for that action.
void SoapAnswers::answer(const std::string& action, const std::string& body) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bodies_[action] = body;
}

// Queued steps are served in order, one per request, before any scripted body.
void SoapAnswers::takeNext(const ScriptedHttpServer::Step& step) {
    const std::lock_guard<std::mutex> lock(mutex_);
    instead_.push_back(step);
}

// The lambda captures this, so this SoapAnswers must outlive every request served through it.
ScriptedHttpServer::Responder SoapAnswers::responder() {
    return [this](const ScriptedHttpServer::Request& request) { return stepFor(request); };
}

// The lock lets the test change answers while requests are being served.
ScriptedHttpServer::Step SoapAnswers::stepFor(const ScriptedHttpServer::Request& request) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!instead_.empty()) {
        const ScriptedHttpServer::Step step = instead_.front();
        instead_.pop_front();
        return step;
    }
    // A request whose action has no scripted body gets a 500 with an empty body, keeping the
    // connection alive.
    const auto body = bodies_.find(request.field("action"));
    if (body == bodies_.end()) {
        return ScriptedHttpServer::raw(
            "HTTP/1.1 500 No answer scripted\r\nContent-Length: 0\r\nConnection: "
            "Keep-Alive\r\n\r\n");
    }
    const std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
        body->second + "</soap:Body></soap:Envelope>";
    // Content-Length is the envelope's size in bytes, so multibyte UTF-8 bodies are counted
    // correctly.
    return ScriptedHttpServer::raw(
        "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(envelope.size()) + "\r\nConnection: Keep-Alive\r\n\r\n" + envelope);
}

std::unique_ptr<TempDir> CybozuTest::suiteDir_;
std::unique_ptr<SoapStandin> CybozuTest::standin_;

// One temporary directory and one server process serve the whole suite. Its state lives under the
// directory's "state" file path.
void CybozuTest::SetUpTestSuite() {
    suiteDir_ = std::make_unique<TempDir>();
    standin_ = std::make_unique<SoapStandin>(suiteDir_->file("state"));
}

// The server is stopped before the directory holding its state is removed.
void CybozuTest::TearDownTestSuite() {
    standin_.reset();
    suiteDir_.reset();
}

// Reseeding in each SetUp keeps one test's messages, faults and request log from reaching the
// next.
void CybozuTest::SetUp() {
    Qmsy::Service::ServiceManager::setBase(dir_.path(), "zezoda.did");
    standin_->seed();
}

// All settings lines go under [SETTINGS]. The "test" tag given to the logger is what the logger
// tests look for in each line.
void CybozuTest::writeIni(const std::string& settingsLines) {
    const std::string ini =
        dir_.write("qmsy/bin/qmsy.ini",
                   "LOG_LEVEL=TRACE\nFILE_PATH=client.log\n[SETTINGS]\n" + settingsLines + "\n");
    logger_.configure(ini, "test");
}

std::string CybozuTest::logText() const {
    return TempDir::read(dir_.file("qmsy/bin/client.log"));
}

// Returns an empty object when no request has been logged.
picojson::object CybozuTest::lastRequest() const {
    const std::vector<picojson::object> log = standin_->requestLog();
    return log.empty() ? picojson::object() : log.back();
}

void CybozuClientTest::TearDown() {
    Qmsy::API::CybozuAPILogger::setClockForTesting({});
}

// LOCAL seeds with this test's directory as root and sets ACCESS_METHOD=local. Any other transport
// points HOST_URI at the server's HTTP port.
void CybozuClientTest::useStandin(Transport transport, const std::string& settingsLines,
                                  const std::string& seed) {
    if (transport == Transport::LOCAL) {
        standin().seed(seed, dir_.path());
        writeIni("ACCESS_METHOD=local\n" + settingsLines);
    } else {
        standin().seed(seed);
        writeIni("HOST_URI=http://127.0.0.1:" + std::to_string(standin().port()) + "\n" +
                 settingsLines);
    }
}

void CybozuClientTest::addFault(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"fault"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    standin().tool(command);
}

void CybozuClientTest::clearRequestLog() const {
    standin().tool({"log", "--clear"});
}

// The action of each logged request, in log order. An entry without a string action gives an empty
// string.
std::vector<std::string> CybozuClientTest::actions() const {
    std::vector<std::string> names;
    for (const picojson::object& entry : standin().requestLog()) {
        names.push_back(textOf(entry, "action"));
    }
    return names;
}

// Returns nothing if messages.json does not parse, is not an object or lacks "threads". Each
// thread is then read as an object from an array.
std::vector<picojson::object> CybozuClientTest::threads() const {
    std::vector<picojson::object> result;
    picojson::value state;
    if (!picojson::parse(state, TempDir::read(standin().stateDir() + "/messages.json")).empty() ||
        !state.is<picojson::object>() || !state.contains("threads")) {
        return result;
    }
    for (const picojson::value& thread : state.get("threads").get<picojson::array>()) {
        result.push_back(thread.get<picojson::object>());
    }
    return result;
}

// The new row's id is taken from the last row that listUsers(0, 0, 0) returns. A null login adds
// no HalvernsUser account. Otherwise the account carries the same Cybozu id and the chosen
// authority.
int32_t CybozuClientTest::addUsersRow(int32_t cybozuId, int32_t status, const char* login,
                                      const char* password, bool administrator) {
    auto& users = Qmsy::Service::ServiceManager::getInstance().getUserService();
    Qmsy::DB::Users row;
    row.setHvUserId(cybozuId);
    row.setStatus(status);
    users.saveUsers(row);
    const int32_t id = users.listUsers(0, 0, 0)->back().getId();
    if (login != nullptr) {
        Qmsy::DB::HalvernsUser account;
        account.setUsersId(id);
        account.setHvUserId(cybozuId);
        account.setLoginId(login);
        account.setPassword(password);
        account.setAuthority(administrator ? Qmsy::DB::HalvernsUser::AUTHORITY_ADMINISTRATOR
                                           : Qmsy::DB::HalvernsUser::AUTHORITY_USER);
        users.saveHalvernsUser(account);
    }
    return id;
}

int32_t CybozuClientTest::statusOf(int32_t usersId) {
    return Qmsy::Service::ServiceManager::getInstance()
        .getUserService()
        .findUsersById(usersId)
        ->getStatus();
}

// Names each parameterised instance "Http" or "LocalProgram".
std::string CybozuTransportTest::transportName(const ::testing::TestParamInfo<Transport>& info) {
    return info.param == Transport::HTTP ? "Http" : "LocalProgram";
}

// Gives an empty string when the field is missing or is not a string.
std::string textOf(const picojson::object& entry, const std::string& name) {
    const auto found = entry.find(name);
    return found != entry.end() && found->second.is<std::string>()
               ? found->second.get<std::string>()
               : std::string();
}

Poco::AutoPtr<Poco::XML::Document> parseXml(const std::string& xml) {
    Poco::XML::DOMParser parser;
    return parser.parseString(xml);
}

std::string writeXml(Poco::XML::Node* node) {
    Poco::XML::DOMWriter writer;
    std::ostringstream out;
    writer.writeNode(out, node);
    return out.str();
}

// The previous value is copied before setenv, which can invalidate the pointer getenv returned.
// tzset makes the C time functions use the new zone.
ScopedTimezone::ScopedTimezone(const char* zone) {
    const char* previous = std::getenv("TZ");
    had_ = previous != nullptr;
    previous_ = had_ ? previous : "";
    setenv("TZ", zone, 1);
    tzset();
}

// Restores the saved zone, or removes TZ if it was unset, then reapplies it.
ScopedTimezone::~ScopedTimezone() {
    if (had_) {
        setenv("TZ", previous_.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// Zero times, or an empty piece, gives an empty string.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Starts with the FF FE byte order mark and follows each byte with a zero byte, giving UTF-16LE
// text for ASCII input.
std::string utf16(const std::string& ascii) {
    std::string text = "\xFF\xFE";
    for (const char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

}  // namespace QmsyTest
