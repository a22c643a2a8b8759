/*
 * Writes and reads the values of one content-line parameter. generate caret-escapes each value
 * with encodeValue, quotes any value that still holds ':', ';' or ',', and joins the values with
 * commas. decodeValue undoes only the caret escapes, on a value already split and unquoted.
 */
#include "ical/CICalendarAttribute.h"

namespace iCal {

namespace {

// Escapes one value so it can neither end the line nor close a quote: a"b^c gives a^'b^^c. A CR LF
// pair is taken as one line end because the index skips the LF, so "x\r\ny" gives "x^ny", not
// "x^n^ny".
std::string encodeValue(const std::string& value) {
    std::string encoded;
    encoded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
            case '^':
                encoded += "^^";
                break;
            case '"':
                encoded += "^'";
                break;
            case '\r':
                if (i + 1 < value.size() && value[i + 1] == '\n') {
                    ++i;
                }
                encoded += "^n";
                break;
            case '\n':
                encoded += "^n";
                break;
            default:
                encoded += value[i];
                break;
        }
    }
    return encoded;
}

}  // namespace

CICalendarAttribute::CICalendarAttribute(const std::string& name, const std::string& value)
    : name_(name), values_{value} {}

CICalendarAttribute::~CICalendarAttribute() = default;

const std::string& CICalendarAttribute::getFirstValue() const {
    // A function-local static outlives the call, so the returned reference stays valid after the
    // call returns.
    static const std::string EMPTY;
    return values_.empty() ? EMPTY : values_.front();
}

void CICalendarAttribute::addValue(const std::string& value) {
    values_.push_back(value);
}

void CICalendarAttribute::generate(std::ostream& os) const {
    os << name_ << '=';
    bool first = true;
    for (const std::string& value : values_) {
        if (!first) {
            os << ',';
        }
        first = false;
        const std::string encoded = encodeValue(value);
        // Quoting is decided on the encoded text. Encoding never adds ':', ';' or ',', so the
        // result is the same as testing the raw value.
        if (encoded.find_first_of(":;,") != std::string::npos) {
            os << '"' << encoded << '"';
        } else {
            os << encoded;
        }
    }
}

std::string CICalendarAttribute::decodeValue(const std::string& value) {
    std::string decoded;
    decoded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A caret as the last byte, or before any other byte, falls through and is copied as it
        // is: "^x" stays "^x".
        if (value[i] == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '^' || next == 'n' || next == '\'') {
                decoded += next == 'n' ? '\n' : next == '\'' ? '"' : '^';
                ++i;
                continue;
            }
        }
        decoded += value[i];
    }
    return decoded;
}

}  // namespace iCal
