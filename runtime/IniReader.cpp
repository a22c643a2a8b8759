#include "runtime/IniReader.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <exception>
#include <fstream>

#include "runtime/Exception.h"
#include "runtime/Logger.h"

namespace Qmsy {

namespace {

const char* const UNREADABLE_SETTINGS =
    "The settings file cannot be read; no key is taken from the built-in default.";

// The value of section.key in `tree`, or an empty text.
std::string valueIn(const boost::property_tree::ptree& tree, const std::string& section,
                    const std::string& key) {
    const std::string name = section.empty() ? key : (boost::format("%s.%s") % section % key).str();
    const auto node =
        tree.get_optional<std::string>(boost::property_tree::ptree::path_type(name, '.'));
    return node ? *node : std::string();
}

// The non-empty value of section.key, or an empty text for any failure.
std::string lookup(const std::string& path, const std::string& section, const std::string& key) {
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(path, tree);
        return valueIn(tree, section, key);
    } catch (...) {
        return std::string();
    }
}

}  // namespace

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
    std::ifstream file(path);
    if (!file.is_open() && errno == ENOENT) {
        return defaultValue;
    }
    std::string value;
    try {
        if (!file.is_open()) {
            throw std::runtime_error("cannot be opened");
        }
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(file, tree);
        value = valueIn(tree, section, key);
    } catch (const std::exception& e) {
        Logger::error(UNREADABLE_SETTINGS, path + ": " + Logger::shorten(e.what()));
        throw Qmsy::QmsyException(UNREADABLE_SETTINGS);
    }
    return value.empty() ? defaultValue : value;
}

int32_t readIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t defaultValue) {
    const std::string value = lookup(path, section, key);
    if (value.empty()) {
        return defaultValue;
    }
    try {
        return boost::lexical_cast<int32_t>(value);
    } catch (...) {
        return defaultValue;
    }
}

std::string formatIntText(const std::string& format, int32_t number, const std::string& text) {
    try {
        return (boost::format(format) % number % text).str();
    } catch (...) {
        return format;
    }
}

}  // namespace Qmsy
