/*
 * Starts a helper script under QMSY_PYTHON that serves a token endpoint and a proxy, and talks to
 * it through files in a private work directory. The constructor reads one JSON line from the child
 * for the ports and certificate files; reply writes reply.json for the helper to answer later
 * requests with, and requests and proxyRequests parse its JSON-lines logs. TokenEndpointTest
 * starts an endpoint, trusts its authority and writes console settings that point at its port.
 */
#include "tests/console/TokenEndpoint.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace QmsyTest {

TokenEndpoint::TokenEndpoint(const Options& options) {
    // Made before the child starts, so the directory exists whenever emptyCertDir is handed out.
    std::filesystem::create_directories(emptyCertDir());
    std::vector<std::string> args = {QMSY_PYTHON,   QMSY_TOKEN_ENDPOINT_SCRIPT,
                                     "--work",      work_.path(),
                                     "--cert-name", options.certificateName};
    // Proxy credentials are passed only when a user is given; with an empty user the proxy asks
    // for none.
    if (!options.proxyUser.empty()) {
        args.insert(args.end(),
                    {"--proxy-user", options.proxyUser, "--proxy-password", options.proxyPassword});
    }
    const std::string log = work_.file("server.log");
    child_ = std::make_unique<PipedChild>(args, log, true);
    picojson::value info;
    // The first line the child writes must be a JSON object naming the ports and the authority
    // files.
    const std::string error = picojson::parse(info, child_->readLine());
    if (!error.empty() || !info.is<picojson::object>()) {
        // The child is dropped before the throw, and the message carries what it wrote to
        // server.log.
        child_.reset();
        throw std::runtime_error("token endpoint did not start: " + TempDir::read(log));
    }
    const auto& object = info.get<picojson::object>();
    // picojson keeps numbers as doubles, so the ports are cast down to 16 bits; at() throws
    // std::out_of_range when a member is missing.
    port_ = static_cast<uint16_t>(object.at("port").get<double>());
    proxyPort_ = static_cast<uint16_t>(object.at("proxyPort").get<double>());
    caFile_ = object.at("caFile").to_str();
    otherCaFile_ = object.at("otherCaFile").to_str();
}

TokenEndpoint::~TokenEndpoint() = default;

void TokenEndpoint::reply(int32_t status, const std::string& reason, const std::string& body,
                          const std::string& contentType) {
    picojson::object reply;
    // The status goes in as a double because picojson numbers are doubles; the file is rewritten
    // whole on each call, so only the last reply counts.
    reply["status"] = picojson::value(static_cast<double>(status));
    reply["reason"] = picojson::value(reason);
    reply["body"] = picojson::value(body);
    reply["contentType"] = picojson::value(contentType);
    work_.write("reply.json", picojson::value(reply).serialize());
}

std::vector<picojson::object> TokenEndpoint::requests() const {
    return records("requests.jsonl");
}

std::vector<picojson::object> TokenEndpoint::proxyRequests() const {
    return records("proxy.jsonl");
}

std::vector<picojson::object> TokenEndpoint::records(const std::string& name) const {
    std::istringstream lines(TempDir::read(work_.file(name)));
    std::vector<picojson::object> records;
    std::string line;
    // Each line must be one JSON object; an unreadable line throws instead of being skipped.
    while (std::getline(lines, line)) {
        picojson::value record;
        const std::string error = picojson::parse(record, line);
        if (!error.empty() || !record.is<picojson::object>()) {
            throw std::runtime_error("unreadable record in " + name + ": " + line);
        }
        records.push_back(record.get<picojson::object>());
    }
    return records;
}

}  // namespace QmsyTest

namespace QmsyTest {

void TokenEndpointTest::start(const TokenEndpoint::Options& options) {
    // The old trust is dropped first, then rebuilt from the new endpoint's authority file and
    // empty directory, so a restart does not keep the previous endpoint's authority.
    trust_.reset();
    endpoint_ = std::make_unique<TokenEndpoint>(options);
    trust_ = std::make_unique<TrustedAuthority>(endpoint_->caFile(), endpoint_->emptyCertDir());
}

void TokenEndpointTest::settings(const std::string& extra) {
    std::string text;
    // Before start there is no endpoint, so the host line is left out and only the scope and
    // registrations are written.
    if (endpoint_) {
        text += "GOOGLE_OAUTH_HOST=localhost:" + std::to_string(endpoint_->port()) + "\n";
    }
    text += std::string("GOOGLE_OAUTH_SCOPE=") + SCOPE + "\n";
    // A client ID and secret for each listed type, then the fallback pair; `extra` goes last.
    for (const char* type : {"1", "3", "4", "50", "51", "100", "101"}) {
        text += std::string("GOOGLE_OAUTH_CLIENT_ID_") + type + "=id-" + type + "\n";
        text += std::string("GOOGLE_OAUTH_CLIENT_SECRET_") + type + "=secret-" + type + "\n";
    }
    text += "GOOGLE_OAUTH_CLIENT_ID_FALLBACK=id-fallback\n";
    text += "GOOGLE_OAUTH_CLIENT_SECRET_FALLBACK=secret-fallback\n";
    writeSettings(text + extra);
}

void TokenEndpointTest::expectNoSecretLogged(const std::vector<std::string>& secrets) const {
    const std::string log = logText();
    // An empty log would pass every search below, so the log must first hold something.
    EXPECT_FALSE(log.empty());
    for (const auto& secret : secrets) {
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret << " logged:\n" << log;
    }
}

}  // namespace QmsyTest
