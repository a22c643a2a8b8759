#include "runtime/Ms932.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Qmsy {

namespace {

// ICU's converter behind the name "MS932" follows IBM's table, which differs from Windows
// code page 932 in a few places. These are Windows' mappings where the two differ: IBM
// swaps the controls 0x1A, 0x1C and 0x7F, and leaves unmapped the characters that Windows
// maps by best fit onto the JIS forms. The rest goes through ICU.
struct Correction {
    UChar character;
    const char* bytes;
};

constexpr Correction TO_MS932[] = {
    {0x001A, "\x1A"},     {0x001C, "\x1C"}, {0x007F, "\x7F"}, {0x00A2, "\x81\x91"},  // CENT SIGN
    {0x00A3, "\x81\x92"},                                                            // POUND SIGN
    {0x00A5, "\x5C"},                                                                // YEN SIGN
    {0x00AC, "\x81\xCA"},                                                            // NOT SIGN
    {0x2014, "\x81\x5C"},                                                            // EM DASH
    {0x2016, "\x81\x61"},  // DOUBLE VERTICAL LINE
    {0x203E, "\x7E"},      // OVERLINE
    {0x2212, "\x81\x7C"},  // MINUS SIGN
    {0x301C, "\x81\x60"},  // WAVE DASH
};

// The single bytes whose character ICU gives differently; none of them is ever the trail
// byte of a two-byte character.
bool decodesToItself(char byte) {
    return byte == '\x1A' || byte == '\x1C' || byte == '\x7F';
}

const char* correctedBytes(UChar character) {
    for (const Correction& correction : TO_MS932) {
        if (correction.character == character) {
            return correction.bytes;
        }
    }
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openMs932() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("MS932", &status));
    return U_SUCCESS(status) ? std::move(converter) : Converter();
}

// Appends `length` UTF-16 units in MS932; unmappable ones become the substitution character.
void appendMs932(UConverter* converter, const UChar* units, int32_t length, std::string& out) {
    if (length == 0) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = ucnv_fromUChars(converter, nullptr, 0, units, length, &status);
    if (size <= 0 || (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)) {
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, buffer.data(), static_cast<int32_t>(buffer.size()), units, length,
                    &status);
    if (U_SUCCESS(status)) {
        out.append(buffer.data(), static_cast<std::size_t>(size));
    }
}

// Appends the MS932 bytes in UTF-16; invalid sequences become the substitution character.
void appendUtf16(UConverter* converter, const char* bytes, std::size_t length,
                 icu::UnicodeString& out) {
    if (length == 0) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size =
        ucnv_toUChars(converter, nullptr, 0, bytes, static_cast<int32_t>(length), &status);
    if (size <= 0 || (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)) {
        return;
    }
    std::vector<UChar> buffer(static_cast<std::size_t>(size) + 1, 0);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, buffer.data(), static_cast<int32_t>(buffer.size()), bytes,
                  static_cast<int32_t>(length), &status);
    if (U_SUCCESS(status)) {
        out.append(buffer.data(), size);
    }
}

// The text up to its first NUL byte.
std::string upToNul(const std::string& text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

}  // namespace

std::string toMs932(const std::string& utf8) {
    try {
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(upToNul(utf8));
        if (unicode.isEmpty()) {
            return std::string();
        }
        const Converter converter = openMs932();
        if (!converter) {
            return std::string();
        }
        const UChar* units = unicode.getBuffer();
        std::string out;
        int32_t start = 0;
        for (int32_t i = 0; i < unicode.length(); ++i) {
            if (const char* bytes = correctedBytes(units[i])) {
                appendMs932(converter.get(), units + start, i - start, out);
                out += bytes;
                start = i + 1;
            }
        }
        appendMs932(converter.get(), units + start, unicode.length() - start, out);
        return out;
    } catch (...) {
        return std::string();
    }
}

std::string fromMs932(const std::string& ms932) {
    try {
        const std::string text = upToNul(ms932);
        if (text.empty()) {
            return std::string();
        }
        const Converter converter = openMs932();
        if (!converter) {
            return std::string();
        }
        icu::UnicodeString unicode;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (decodesToItself(text[i])) {
                appendUtf16(converter.get(), text.data() + start, i - start, unicode);
                unicode.append(static_cast<UChar>(static_cast<unsigned char>(text[i])));
                start = i + 1;
            }
        }
        appendUtf16(converter.get(), text.data() + start, text.size() - start, unicode);
        std::string utf8;
        unicode.toUTF8String(utf8);
        return utf8;
    } catch (...) {
        return std::string();
    }
}

}  // namespace Qmsy
