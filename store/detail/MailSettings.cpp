/*
 * Turns the MAIL section's setting texts into values: a flag test, a port parse that never fails,
 * and a mapping between login-method names and the SMTP session's codes. A text that is not
 * recognised gives a default.
 */
#include "store/detail/MailSettings.h"

#include <cctype>
#include <limits>

#include "runtime/Constants.h"

namespace Qmsy::Service::detail {

namespace {

std::string upperCase(const std::string& value) {
    std::string upper = value;
    for (char& c : upper) {
        // The cast to unsigned char keeps bytes above 0x7F, as in multibyte text, valid arguments
        // of toupper.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

constexpr uint16_t DEFAULT_PORT = 25;

}  // namespace

std::string mailCode(const char* key) {
    return std::string(Const::MAIL) + "." + key;
}

bool isFlagOn(const std::string& value) {
    const std::string upper = upperCase(value);
    return upper == "TRUE" || upper == "YES" || upper == "Y";
}

uint16_t portOf(const std::string& value) {
    size_t begin = 0;
    size_t end = value.size();
    while (begin < end && isBlank(value[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(value[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (value[begin] == '+' || value[begin] == '-')) {
        negative = value[begin] == '-';
        ++begin;
    }
    if (begin == end) {
        return DEFAULT_PORT;
    }
    // The negative side may reach 2147483648, one more than the positive side, so "-2147483648" is
    // accepted and "2147483648" gives 25.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        if (value[i] < '0' || value[i] > '9') {
            return DEFAULT_PORT;
        }
        magnitude = magnitude * 10 + (value[i] - '0');
        // Checked after each digit, so a long run of digits stops before the 64-bit value can
        // overflow.
        if (magnitude > limit) {
            return DEFAULT_PORT;
        }
    }
    const int64_t number = negative ? -magnitude : magnitude;
    // Two's-complement cut: "70000" gives 4464 and "-1" gives 65535.
    return static_cast<uint16_t>(static_cast<uint64_t>(number) & 0xFFFFu);
}

int32_t authMethodOf(const std::string& value) {
    const std::string upper = upperCase(value);
    // Both spellings and the bare hash name are accepted. authMethodName always answers with the
    // underscore form, so "cram-md5" comes back as "CRAM_MD5".
    if (upper == "CRAM_MD5" || upper == "CRAM-MD5" || upper == "MD5") {
        return AUTH_CRAM_MD5;
    }
    if (upper == "CRAM_SHA1" || upper == "CRAM-SHA1" || upper == "SHA1") {
        return AUTH_CRAM_SHA1;
    }
    if (upper == "LOGIN") {
        return AUTH_LOGIN;
    }
    if (upper == "PLAIN") {
        return AUTH_PLAIN;
    }
    return AUTH_NONE;
}

std::string authMethodName(int32_t method) {
    switch (method) {
        case AUTH_CRAM_MD5:
            return "CRAM_MD5";
        case AUTH_CRAM_SHA1:
            return "CRAM_SHA1";
        case AUTH_LOGIN:
            return "LOGIN";
        case AUTH_PLAIN:
            return "PLAIN";
        default:
            return "NONE";
    }
}

}  // namespace Qmsy::Service::detail
