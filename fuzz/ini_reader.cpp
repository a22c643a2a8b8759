// Fuzz target: the settings file. The input is written as qmsy.ini and read the ways the
// program reads it: single keys of a section and of no section, whole numbers, the cipher
// keys that must never fall back to their default for a broken file, and the logger's own
// line reader. Only the cipher-key reader may throw, and only its one exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/Exception.h"
#include "runtime/IniReader.h"
#include "runtime/Logger.h"

using Qmsy::readIniInt;
using Qmsy::readIniValue;
using Qmsy::readIniValueOrFail;
namespace Logger = Qmsy::Logger;

namespace {

// A directory of the fuzzer's own for the file; removed at exit.
class IniFile {
  public:
    IniFile() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qmsy-ini-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) {
            std::abort();
        }
        directory_ = pattern;
        path_ = directory_ + "/qmsy.ini";
    }
    ~IniFile() {
        ::unlink(path_.c_str());
        ::rmdir(directory_.c_str());
    }

    const std::string& write(const uint8_t* data, size_t size) {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }

  private:
    std::string directory_;
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IniFile file;
    const std::string& path = file.write(data, size);

    readIniValue(path, "SETTINGS", "HOST_URI", "http://localhost");
    readIniValue(path, "", "LOG_LEVEL");
    readIniValue(path, "MAIL", "SMTP_HOST");
    readIniInt(path, "SETTINGS", "API_TIMEOUT", 60);
    readIniInt(path, "MAIL", "SMTP_PORT", 25);
    try {
        readIniValueOrFail(path, "SETTINGS", "HALVERNS_USER_PASSWORD_KEY", "default-key");
    } catch (const Qmsy::QmsyException&) {
        // A file that cannot be parsed: the one refusal of this reader.
    }

    // The logger reads its keys from any section; it is put back before it writes a line, so
    // that a fuzzed FILE_PATH is never opened.
    Logger::configure(path, "fuzz");
    Logger::isEnabled(Logger::TRACE);
    Logger::resetForTesting();
    return 0;
}
