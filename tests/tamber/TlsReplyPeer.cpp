/*
 * Starts tls_reply_peer.py as a piped child, passing each reply on its command line, and reads
 * back the port and the authority file it prints. The constructor trusts that authority for as
 * long as the peer lives. bodies() reads the requests the script wrote to requests.log in the work
 * directory, and whole() builds a full HTTP reply to hand to the peer.
 */
#include "tests/tamber/TlsReplyPeer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace QmsyTest {

namespace {

// `text` with its line breaks written as the script reads them.
std::string escapedBreaks(const std::string& text) {
    // Turns CR and LF into the two-character texts backslash-r and backslash-n, so a reply such as
    // "OK\r\n" stays one command-line argument.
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

std::vector<TlsReplyPeer::Reply> closedWithTheAlert(const std::vector<std::string>& texts) {
    std::vector<TlsReplyPeer::Reply> replies;
    for (const std::string& text : texts) {
        replies.push_back({text, TlsReplyPeer::Ending::ALERT});
    }
    return replies;
}

// Gives the prefix put before ":" in each reply argument; ALERT leaves the switch and gets the
// default "alert".
const char* endingName(TlsReplyPeer::Ending ending) {
    switch (ending) {
        case TlsReplyPeer::Ending::NO_ALERT:
            return "noalert";
        case TlsReplyPeer::Ending::RESET:
            return "reset";
        case TlsReplyPeer::Ending::ALERT:
            break;
    }
    return "alert";
}

}  // namespace

TlsReplyPeer::TlsReplyPeer(const std::string& workDir, const std::vector<std::string>& replies,
                           const std::string& certName)
    : TlsReplyPeer(workDir, closedWithTheAlert(replies), certName) {}

TlsReplyPeer::TlsReplyPeer(const std::string& workDir, const std::vector<Reply>& replies,
                           const std::string& certName)
    : workDir_(workDir) {
    std::filesystem::create_directories(workDir);
    std::vector<std::string> command = {QMSY_PYTHON, QMSY_TLS_REPLY_PEER};
    if (!certName.empty()) {
        command.insert(command.end(), {"--cert-name", certName});
    }
    command.insert(command.end(), {QMSY_STANDIN_DIR, workDir});
    for (const Reply& reply : replies) {
        command.push_back(std::string(endingName(reply.ending)) + ":" + escapedBreaks(reply.text));
    }
    child_ = std::make_unique<PipedChild>(command);
    // The child's first line must give the port and then the authority file, split by whitespace;
    // if either is missing, this throws before any authority is trusted.
    std::istringstream started(child_->readLine());
    std::string caFile;
    if (!(started >> port_ >> caFile)) {
        throw std::runtime_error("the TLS reply peer did not start");
    }
    trust_ = std::make_unique<TrustedAuthority>(caFile, "");
}

std::vector<std::string> TlsReplyPeer::bodies() const {
    std::vector<std::string> bodies;
    // Each line is one request body; if the file is absent, the result is empty.
    std::ifstream log(workDir_ + "/requests.log");
    for (std::string line; std::getline(log, line);) {
        bodies.push_back(line);
    }
    return bodies;
}

std::string TlsReplyPeer::whole(const std::string& body) {
    // Content-Length is the body's size in bytes, so "{}" gives 2.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace QmsyTest
