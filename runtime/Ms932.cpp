#include "runtime/Ms932.h"

#include <unicode/unistr.h>

#include <vector>

namespace {

std::string convert(const std::string& text, const char* from, const char* to) {
    if (text.empty()) {
        return std::string();
    }
    try {
        const icu::UnicodeString unicode(text.c_str(), from);
        const int32_t length = unicode.extract(0, unicode.length(), nullptr, 0u, to);
        if (length <= 0) {
            return std::string();
        }
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
        unicode.extract(0, unicode.length(), buffer.data(), static_cast<uint32_t>(buffer.size()),
                        to);
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    } catch (...) {
        return std::string();
    }
}

}  // namespace

std::string toMs932(const std::string& utf8) {
    return convert(utf8, "utf8", "MS932");
}

std::string fromMs932(const std::string& ms932) {
    return convert(ms932, "MS932", "utf8");
}
