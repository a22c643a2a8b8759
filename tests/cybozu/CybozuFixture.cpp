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

#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/ServiceManager.h"
#include "tests/support/ChildProcess.h"

namespace QmsyTest {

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

namespace {

const std::string STANDIN = QMSY_CYBOZU_STANDIN_DIR;

}  // namespace

Qmsy::Entity::HvTUser cybozuUser(const std::string& loginUtf8, const std::string& passwordUtf8) {
    Qmsy::Entity::HvTUser user;
    user.setLoginId(toMs932(loginUtf8));
    user.setPassword(toMs932(passwordUtf8));
    return user;
}

SoapStandin::SoapStandin(const std::string& stateDir) : stateDir_(stateDir) {
    seed();
    child_ = std::make_unique<PipedChild>(
        std::vector<std::string>{QMSY_PYTHON, STANDIN + "/serve.py", "--dir", stateDir_},
        std::string(), true);
    const std::string line = child_->readLine();
    picojson::value info;
    if (!picojson::parse(info, line).empty() || !info.is<picojson::object>()) {
        throw std::runtime_error("serve.py printed " + line);
    }
    port_ = static_cast<int>(info.get<picojson::object>().at("port").get<double>());
}

SoapStandin::~SoapStandin() = default;

void SoapStandin::seed(const std::string& seed) const {
    const std::string file = stateDir_ + ".seed.json";
    {
        std::ofstream out(file, std::ios::trunc);
        out << seed;
    }
    tool({"init", "--seed", file});
}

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

std::string SoapStandin::exchange(Qmsy::API::CybozuAPIBaseRequest& request,
                                  Qmsy::API::CybozuAPIBaseResponse& response) const {
    Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(port_));
    session.setKeepAlive(true);
    request.build();
    session.sendRequest(request) << request.getRequestBody();
    std::istream& in = session.receiveResponse(response);
    std::string reply;
    Poco::StreamCopier::copyToString(in, reply);
    if (static_cast<Poco::Net::HTTPResponse&>(response).getStatus() ==
        Poco::Net::HTTPResponse::HTTP_OK) {
        response.parseEnvelope(reply);
    }
    return reply;
}

std::unique_ptr<TempDir> CybozuTest::suiteDir_;
std::unique_ptr<SoapStandin> CybozuTest::standin_;

void CybozuTest::SetUpTestSuite() {
    suiteDir_ = std::make_unique<TempDir>();
    standin_ = std::make_unique<SoapStandin>(suiteDir_->file("state"));
}

void CybozuTest::TearDownTestSuite() {
    standin_.reset();
    suiteDir_.reset();
}

void CybozuTest::SetUp() {
    Qmsy::Service::ServiceManager::setBase(dir_.path(), "zezoda.did");
    standin_->seed();
}

void CybozuTest::writeIni(const std::string& settingsLines) {
    const std::string ini =
        dir_.write("qmsy/bin/qmsy.ini",
                   "LOG_LEVEL=TRACE\nFILE_PATH=client.log\n[SETTINGS]\n" + settingsLines + "\n");
    logger_.configure(ini, "test");
}

std::string CybozuTest::logText() const {
    return TempDir::read(dir_.file("qmsy/bin/client.log"));
}

picojson::object CybozuTest::lastRequest() const {
    const std::vector<picojson::object> log = standin_->requestLog();
    return log.empty() ? picojson::object() : log.back();
}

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

ScopedTimezone::ScopedTimezone(const char* zone) {
    const char* previous = std::getenv("TZ");
    had_ = previous != nullptr;
    previous_ = had_ ? previous : "";
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimezone::~ScopedTimezone() {
    if (had_) {
        setenv("TZ", previous_.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace QmsyTest
