#include "net/WholeNumber.h"

#include <cstdlib>
#include <limits>

namespace Qmsy::Net {

bool readWholeNumber(const std::string& text, int32_t& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') {
        return false;
    }
    if (number > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (number < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    } else {
        value = static_cast<int32_t>(number);
    }
    return true;
}

int32_t wholeNumberOr(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    readWholeNumber(text, value);
    return value;
}

}  // namespace Qmsy::Net
