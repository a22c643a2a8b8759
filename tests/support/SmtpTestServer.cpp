/*
 * Starts the SMTP server script as a child process with a fresh work directory and learns its port
 * and authority files from the JSON line the child prints first. Later it reads what the server
 * leaves in that directory: a connections file with one line per connection, and one JSON record
 * per accepted mail under mail/. Each record becomes a CapturedMail field by field, and a missing
 * or mistyped field reads as empty or false.
 */
#include "tests/support/SmtpTestServer.h"

#include <picojson.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tests/support/ChildProcess.h"

namespace QmsyTest {

namespace {

// A missing key or a value that is not a string gives the empty text, so an absent field never
// throws.
std::string textOf(const picojson::object& record, const std::string& name) {
    const auto found = record.find(name);
    if (found == record.end() || !found->second.is<std::string>()) {
        return std::string();
    }
    return found->second.get<std::string>();
}

// The raw message travels as a JSON string of code points 0 to 255, one per byte.
std::string bytesOf(const std::string& utf8) {
    // Example: byte 0xE9 arrives as C3 A9; the lead byte's low two bits give 0xC0 and the
    // follower's low six bits give 0x29, together 0xE9. A lead byte at the very end, with no
    // follower, adds nothing.
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (i + 1 < utf8.size()) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        }
    }
    return bytes;
}

CapturedMail mailOf(const picojson::object& record) {
    CapturedMail mail;
    mail.mailFrom = textOf(record, "mailFrom");
    const auto rcpt = record.find("rcptTos");
    if (rcpt != record.end() && rcpt->second.is<picojson::array>()) {
        for (const auto& to : rcpt->second.get<picojson::array>()) {
            // to_str gives a string entry as it is and any other JSON value as its text form.
            mail.rcptTos.push_back(to.to_str());
        }
    }
    const auto auth = record.find("auth");
    if (auth != record.end() && auth->second.is<picojson::object>()) {
        mail.authMechanism = textOf(auth->second.get<picojson::object>(), "mechanism");
        mail.authLogin = textOf(auth->second.get<picojson::object>(), "login");
    }
    const auto tls = record.find("tls");
    // True only for a JSON true; an absent or non-boolean field counts as no TLS.
    mail.tls = tls != record.end() && tls->second.is<bool>() && tls->second.get<bool>();
    mail.raw = bytesOf(textOf(record, "raw"));
    mail.from = textOf(record, "from");
    mail.to = textOf(record, "to");
    mail.subject = textOf(record, "subject");
    mail.contentType = textOf(record, "contentType");
    mail.charset = textOf(record, "charset");
    mail.transferEncoding = textOf(record, "transferEncoding");
    mail.body = textOf(record, "body");
    return mail;
}

const char* certificateName(SmtpTestServer::Certificate certificate) {
    switch (certificate) {
        case SmtpTestServer::Certificate::LOCALHOST:
            return "localhost";
        case SmtpTestServer::Certificate::WRONG_NAME:
            return "wrong-name";
        case SmtpTestServer::Certificate::NONE:
            break;
    }
    // NONE, and any value outside the enumeration, reach this line.
    return "none";
}

}  // namespace

SmtpTestServer::SmtpTestServer(const Options& options) {
    // Created before the server starts, so the directory emptyCertDir names exists as soon as the
    // constructor returns.
    std::filesystem::create_directories(emptyCertDir());
    std::vector<std::string> args = {QMSY_TEST_PYTHON3, QMSY_SMTP_SERVER_SCRIPT,
                                     "--work",          work_.path(),
                                     "--certificate",   certificateName(options.certificate)};
    if (options.refuseStarttls) {
        args.push_back("--refuse-starttls");
    }
    if (!options.user.empty()) {
        args.insert(args.end(), {"--user", options.user, "--password", options.password});
    }
    const std::string log = work_.file("server.log");
    child_ = std::make_unique<PipedChild>(args, log);
    // This first line must parse as a JSON object; an empty or malformed line takes the error
    // branch.
    const std::string line = child_->readLine();
    picojson::value info;
    const std::string error = picojson::parse(info, line);
    if (!error.empty() || !info.is<picojson::object>()) {
        // The child is dropped before throwing, and the message carries the server's log so a
        // failed start can be diagnosed.
        child_.reset();
        throw std::runtime_error("SMTP test server did not start: " + TempDir::read(log));
    }
    const auto& object = info.get<picojson::object>();
    port_ = static_cast<uint16_t>(object.at("port").get<double>());
    caFile_ = textOf(object, "caFile");
    otherCaFile_ = textOf(object, "otherCaFile");
}

SmtpTestServer::~SmtpTestServer() = default;

int32_t SmtpTestServer::connections() const {
    const std::string text = TempDir::read(work_.file("connections"));
    // One line per accepted connection; a missing file reads as empty and gives 0.
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<CapturedMail> SmtpTestServer::mails() const {
    std::vector<std::string> files;
    std::error_code ignored;
    // The error_code overload makes a missing mail directory yield no entries, so the result is
    // empty instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(work_.file("mail"), ignored)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path().string());
        }
    }
    // Sorted by file name, so the result does not depend on the order in which the directory lists
    // its entries.
    std::sort(files.begin(), files.end());
    std::vector<CapturedMail> mails;
    for (const auto& file : files) {
        picojson::value record;
        const std::string error = picojson::parse(record, TempDir::read(file));
        if (!error.empty() || !record.is<picojson::object>()) {
            throw std::runtime_error("unreadable capture " + file + ": " + error);
        }
        mails.push_back(mailOf(record.get<picojson::object>()));
    }
    return mails;
}

}  // namespace QmsyTest
