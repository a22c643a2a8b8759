#include "tests/tamber/TlsReplyPeer.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace QmsyTest {

namespace {

// `text` with its line breaks written as the script reads them.
std::string escapedBreaks(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

TlsReplyPeer::TlsReplyPeer(const std::string& workDir, const std::vector<std::string>& replies,
                           const std::string& certName) {
    std::filesystem::create_directories(workDir);
    std::vector<std::string> command = {QMSY_PYTHON, QMSY_TLS_REPLY_PEER};
    if (!certName.empty()) {
        command.insert(command.end(), {"--cert-name", certName});
    }
    command.insert(command.end(), {QMSY_STANDIN_DIR, workDir});
    for (const std::string& reply : replies) {
        command.push_back(escapedBreaks(reply));
    }
    child_ = std::make_unique<PipedChild>(command);
    std::istringstream started(child_->readLine());
    std::string caFile;
    if (!(started >> port_ >> caFile)) {
        throw std::runtime_error("the TLS reply peer did not start");
    }
    trust_ = std::make_unique<TrustedAuthority>(caFile, "");
}

std::string TlsReplyPeer::whole(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace QmsyTest
