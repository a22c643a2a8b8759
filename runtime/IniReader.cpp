#include "runtime/IniReader.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

namespace {

// The non-empty value of section.key, or an empty text for any failure.
std::string lookup(const std::string& path, const std::string& section, const std::string& key) {
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(path, tree);
        const std::string name =
            section.empty() ? key : (boost::format("%s.%s") % section % key).str();
        const auto node =
            tree.get_optional<std::string>(boost::property_tree::ptree::path_type(name, '.'));
        return node ? *node : std::string();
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
