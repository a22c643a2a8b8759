/*
 * Reads INI keys through File records, each of which reads its file's bytes once and parses them
 * once with Boost's INI parser. An IniSnapshot installs its record as the process-wide activeFile
 * and puts back the previous one when it ends. fileAt returns the snapshot's record when the path
 * matches, and otherwise a caller-owned fresh record read anew. `lookup` turns every failure into
 * an empty text, which readIniValue and readIniInt replace with defaults; readIniValueOrFail
 * instead separates a missing file from one that cannot be opened or parsed.
 */
#include "runtime/IniReader.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy {

// The `read` and `parsed` flags make load and parse run at most once, so a snapshot's record
// serves any number of lookups; a fresh record lives for one call only.
struct IniSnapshot::File {
    std::string path;
    bool read = false;
    // Whether the file could be opened, and errno when it could not.
    bool opened = false;
    int openError = 0;
    std::string text;
    bool parsed = false;
    // The parser's reason when it rejected the text as a whole.
    bool rejected = false;
    std::string rejection;
    boost::property_tree::ptree tree;

    // Opens and reads the file, once.
    void load() {
        if (read) {
            return;
        }
        read = true;
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in.is_open()) {
            // errno is saved at once, before later calls can change it; readIniValueOrFail treats
            // only ENOENT as "no file".
            openError = errno;
            return;
        }
        opened = true;
        // The whole file is kept as bytes (binary mode), so readIniText can hand the logger
        // exactly what the parser saw.
        std::ostringstream whole;
        whole << in.rdbuf();
        text = whole.str();
    }

    // Parses the text read, once. REQUIRES: load, and the file opened.
    void parse() {
        if (parsed) {
            return;
        }
        parsed = true;
        try {
            std::istringstream in(text);
            // Parsing the stored text rather than the file means the file is never opened a second
            // time.
            boost::property_tree::ini_parser::read_ini(in, tree);
        } catch (const std::exception& e) {
            rejected = true;
            rejection = e.what();
            // A rejected text is left with an empty tree, so every key then reads as missing.
            tree.clear();
        }
    }
};

namespace {

const char* const UNREADABLE_SETTINGS =
    "The settings file cannot be read; no key is taken from the built-in default.";

// The snapshot in use, if any.
IniSnapshot::File* activeFile = nullptr;

// The file at `path`, read: the snapshot's when it holds that path, else `fresh`.
IniSnapshot::File& fileAt(const std::string& path, IniSnapshot::File& fresh) {
    // Paths are compared as plain text: "./qmsy.ini" does not match a snapshot of "qmsy.ini" and
    // is read anew.
    IniSnapshot::File& file =
        activeFile != nullptr && activeFile->path == path ? *activeFile : fresh;
    if (&file == &fresh) {
        fresh.path = path;
    }
    file.load();
    return file;
}

// The value of section.key in `tree`, or an empty text.
std::string valueIn(const boost::property_tree::ptree& tree, const std::string& section,
                    const std::string& key) {
    // For example, section "SETTINGS" with key "LOG_LEVEL" becomes the tree path
    // "SETTINGS.LOG_LEVEL".
    const std::string name = section.empty() ? key : (boost::format("%s.%s") % section % key).str();
    const auto node =
        tree.get_optional<std::string>(boost::property_tree::ptree::path_type(name, '.'));
    return node ? *node : std::string();
}

// The non-empty value of section.key, or an empty text for any failure.
std::string lookup(const std::string& path, const std::string& section, const std::string& key) {
    try {
        // `fresh` is declared before fileAt so that the returned reference outlives the call that
        // uses it.
        IniSnapshot::File fresh;
        IniSnapshot::File& file = fileAt(path, fresh);
        if (!file.opened) {
            return std::string();
        }
        file.parse();
        return valueIn(file.tree, section, key);
    } catch (...) {
        return std::string();
    }
}

}  // namespace

IniSnapshot::IniSnapshot(std::string path)
    : file_(std::make_unique<File>()), previous_(activeFile) {
    file_->path = std::move(path);
    activeFile = file_.get();
}

IniSnapshot::~IniSnapshot() {
    activeFile = previous_;
}

std::string readIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& defaultValue) {
    const std::string value = lookup(path, section, key);
    return value.empty() ? defaultValue : value;
}

std::string readIniValue(const std::string& path, const std::string& section,
                         const std::string& key) {
    return readIniValue(path, section, key, std::string());
}

std::string readIniValueOrFail(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& defaultValue) {
    IniSnapshot::File fresh;
    IniSnapshot::File& file = fileAt(path, fresh);
    // Only a missing file falls back to the default; EACCES and other open errors go on to throw
    // below.
    if (!file.opened && file.openError == ENOENT) {
        return defaultValue;
    }
    std::string problem;
    if (!file.opened) {
        problem = "cannot be opened";
    } else {
        file.parse();
        if (file.rejected) {
            problem = file.rejection;
        }
    }
    if (!problem.empty()) {
        // The parser's reason is shortened so that a long message does not swamp the log line.
        Logger::error(UNREADABLE_SETTINGS, path + ": " + Logger::shorten(problem));
        throw Qmsy::QmsyException(UNREADABLE_SETTINGS);
    }
    const std::string value = valueIn(file.tree, section, key);
    return value.empty() ? defaultValue : value;
}

int32_t readIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t defaultValue) {
    const std::string value = lookup(path, section, key);
    if (value.empty()) {
        return defaultValue;
    }
    try {
        // A whole-text cast, so "5x" or "3000000000" gives the default rather than a partial
        // number.
        return boost::lexical_cast<int32_t>(value);
    } catch (...) {
        return defaultValue;
    }
}

bool readIniText(const std::string& path, std::string& text) noexcept {
    try {
        IniSnapshot::File fresh;
        const IniSnapshot::File& file = fileAt(path, fresh);
        if (!file.opened) {
            return false;
        }
        // Within a snapshot, this is the text as first read, not the file as it is now.
        text = file.text;
        return true;
    } catch (...) {
        return false;
    }
}

std::string formatIntText(const std::string& format, int32_t number, const std::string& text) {
    try {
        // For example, "%d users: %s" with 3 and "a" gives "3 users: a"; too few or too many
        // directives make boost::format throw, and the format is returned unchanged.
        return (boost::format(format) % number % text).str();
    } catch (...) {
        return format;
    }
}

}  // namespace Qmsy
