/*
 * Helpers for NUL-terminated C texts: ASCII case folding and comparison, wildcard matching, C
 * escapes, CR LF conversion, and tokenisers that move a cursor the caller holds. The tokenisers
 * end a token by writing NUL into the caller's buffer and move the cursor past it, so repeated
 * calls use up a writable buffer from left to right. Functions returning CTextPtr allocate a new
 * array that the caller owns; those returning char* point into the input. Most of them give a
 * neutral result for null input.
 */
#include "ical/CText.h"

#include <algorithm>
#include <cstring>

namespace iCal {

namespace {

// The brackets count as delimiters too, so "a(b" splits into "a" and "b".
const char* const DEFAULT_DELIMITERS = " \t\r\n({[]})";

// tolower in the "C" locale: only ASCII letters fold.
unsigned char fold(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

unsigned char upper(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool isIn(char c, const char* set) {
    // strchr finds the terminator of `set`, so without the NUL check every text end would count as
    // a delimiter.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool isWordSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char* skipSpaces(char* p) {
    // Only blanks are skipped, not tabs or line ends.
    while (*p == ' ') {
        ++p;
    }
    return p;
}

// True when `text` starts with `word` case-insensitively.
bool startsWithNoCase(const char* text, const char* word) {
    // When `text` is shorter, its NUL differs from the word's next byte, so the loop stops before
    // reading past `text`; an empty word always matches.
    for (; *word != '\0'; ++text, ++word) {
        if (fold(*text) != fold(*word)) {
            return false;
        }
    }
    return true;
}

// Ends the token that begins at `token` at the first byte `isEnd` accepts, which becomes
// NUL with the cursor moving past it; without one the cursor moves to the text's end.
template <typename IsEnd>
char* endToken(char* token, char*& cursor, IsEnd isEnd) {
    char* end = token;
    while (*end != '\0' && !isEnd(*end)) {
        ++end;
    }
    // The cursor skips the delimiter only when one was found; at the end of the text it stays on
    // the NUL, so the next call sees an empty text.
    cursor = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return token;
}

CTextPtr copyOf(const char* begin, std::size_t length) {
    CTextPtr copy(new char[length + 1]);
    std::memcpy(copy.get(), begin, length);
    copy[length] = '\0';
    return copy;
}

// The byte an escape letter stands for in C texts; 0 when the letter is unknown.
char controlOf(char letter) {
    switch (letter) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 't':
            return '\t';
        case 'n':
            return '\n';
        case 'v':
            return '\v';
        case 'f':
            return '\f';
        case 'r':
            return '\r';
        case '\\':
        case '\'':
        case '"':
            return letter;
        default:
            return '\0';
    }
}

// The escape letter of a byte in C texts; 0 for a byte written as it is.
char letterOf(char c) {
    switch (c) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\v':
            return 'v';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        case '"':
        case '\'':
        case '\\':
            return c;
        default:
            return '\0';
    }
}

// Letters compare case-insensitively and '*' matches any run; with withPercent false a '%' is an
// ordinary letter.
bool matchFrom(const char* text, const char* pattern, bool withPercent, char delimiter) {
    while (*pattern != '\0') {
        if (*pattern == '*') {
            if (pattern[1] == '\0') {
                return true;
            }
            for (const char* rest = text; *rest != '\0'; ++rest) {
                if (matchFrom(rest, pattern + 1, withPercent, delimiter)) {
                    return true;
                }
            }
            return false;
        }
        if (withPercent && *pattern == '%') {
            if (*text == '\0') {
                return pattern[1] == '\0';
            }
            const char* rest = text;
            // '%' tries each run that stops before the delimiter, then once at it, so with '/' the
            // pattern "a%" fails on "a/b".
            for (; *rest != '\0' && *rest != delimiter; ++rest) {
                if (matchFrom(rest, pattern + 1, withPercent, delimiter)) {
                    return true;
                }
            }
            return matchFrom(rest, pattern + 1, withPercent, delimiter);
        }
        if (*text == '\0' || fold(*text) != fold(*pattern)) {
            return false;
        }
        ++text;
        ++pattern;
    }
    return *text == '\0';
}

}  // namespace

void replaceSpaces(char* text, char byte) {
    replaceChars(text, " ", byte);
}

// A round trip with replaceSpaces gives back the original only if `byte` did not occur in the text
// beforehand.
void restoreSpaces(char* text, char byte) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        if (*text == byte) {
            *text = ' ';
        }
    }
}

void replaceChars(char* text, const char* set, char byte) {
    if (text == nullptr || set == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        if (isIn(*text, set)) {
            *text = byte;
        }
    }
}

// The text is compacted in place and CR is kept, so "a\r\nb" becomes "a\rb".
void removeLineFeeds(char* text) {
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != '\n') {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void toLowerInPlace(char* text) {
    for (; text != nullptr && *text != '\0'; ++text) {
        *text = static_cast<char>(fold(*text));
    }
}

void toUpperInPlace(char* text) {
    for (; text != nullptr && *text != '\0'; ++text) {
        *text = static_cast<char>(upper(*text));
    }
}

int compareNoCase(const char* a, const char* b) {
    // The largest size_t count means the comparison only ends at a difference or at a's
    // terminator.
    return compareNoCaseN(a, b, static_cast<std::size_t>(-1));
}

int compareNoCaseN(const char* a, const char* b, std::size_t count) {
    // Null ranks below any text: both null give 0, a null `a` gives -1 and a null `b` gives 1.
    if (a == nullptr || b == nullptr) {
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int diff = static_cast<int>(fold(a[i])) - static_cast<int>(fold(b[i]));
        // Stopping at a's NUL is enough, because a longer `b` already differs at that byte;
        // compareNoCaseN("ABC", "abd", 2) is 0.
        if (diff != 0 || a[i] == '\0') {
            return diff;
        }
    }
    return 0;
}

const char* findNoCase(const char* text, const char* needle) {
    if (text == nullptr || needle == nullptr) {
        return nullptr;
    }
    // The test also runs at the terminator, so an empty needle returns `text` itself.
    for (const char* p = text;; ++p) {
        if (startsWithNoCase(p, needle)) {
            return p;
        }
        if (*p == '\0') {
            return nullptr;
        }
    }
}

const char* findNoCaseN(const char* text, const char* needle, std::size_t count) {
    if (text == nullptr || needle == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(needle);
    for (std::size_t k = 0; k < count && text[k] != '\0'; ++k) {
        // The match must end strictly before `count`: "bc" in "abc" is found with a count of 4 but
        // not with 3.
        if (k + length < count && startsWithNoCase(text + k, needle)) {
            return text + k;
        }
    }
    return nullptr;
}

bool matchStar(const char* text, const char* pattern) {
    return text != nullptr && pattern != nullptr && matchFrom(text, pattern, false, '\0');
}

bool matchPattern(const char* text, const char* pattern, char delimiter) {
    return text != nullptr && pattern != nullptr && matchFrom(text, pattern, true, delimiter);
}

// Two passes: one sizes the result and one fills it, so "a<TAB>b" needs 4 bytes plus the
// terminator.
CTextPtr escapeCText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t length = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        length += letterOf(*p) != '\0' ? 2 : 1;
    }
    CTextPtr escaped(new char[length + 1]);
    char* out = escaped.get();
    for (const char* p = text; *p != '\0'; ++p) {
        const char letter = letterOf(*p);
        if (letter != '\0') {
            *out++ = '\\';
            *out++ = letter;
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
    return escaped;
}

// The text is rewritten in place, which works because the output is never longer than the input.
void unescapeCText(char* text) {
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != '\\') {
            *out++ = *in;
            continue;
        }
        ++in;
        if (*in == '\0') {
            break;
        }
        // An escaped 0 writes a real NUL, so the bytes after it stay in the buffer but lie past
        // the visible end.
        if (*in == '0') {
            *out++ = '\0';
        } else {
            // An unknown letter such as "\x" becomes '?', and a lone backslash at the end is
            // dropped.
            const char control = controlOf(*in);
            *out++ = control != '\0' ? control : '?';
        }
    }
    *out = '\0';
}

CTextPtr toCrLf(const char* text, bool dotStuffing) {
    if (text == nullptr) {
        return nullptr;
    }
    // Each byte at most doubles: a lone CR or LF becomes two, and a stuffed dot
    // follows a line end of two bytes written for one or two read.
    const std::size_t length = std::strlen(text);
    CTextPtr converted(new char[2 * length + 1]);
    char* out = converted.get();
    for (const char* p = text; *p != '\0'; ++p) {
        bool lineEnd = false;
        if (*p == '\r') {
            *out++ = '\r';
            *out++ = '\n';
            // A CR LF pair is read as one line end, so it is not doubled into two.
            if (p[1] == '\n') {
                ++p;
            }
            lineEnd = true;
        } else if (*p == '\n') {
            *out++ = '\r';
            *out++ = '\n';
            lineEnd = true;
        } else {
            *out++ = *p;
        }
        // With stuffing, "a\n.b" becomes "a\r\n..b".
        if (lineEnd && dotStuffing && p[1] == '.') {
            *out++ = '.';
        }
    }
    *out = '\0';
    return converted;
}

CTextPtr strdup(const char* text) {
    const std::size_t length = std::strlen(text);
    // An empty text gives a null pointer rather than a one-byte copy.
    return length == 0 ? nullptr : copyOf(text, length);
}

char* nextTokenOf(char*& cursor, const char* delimiters) {
    if (cursor == nullptr || delimiters == nullptr || *cursor == '\0') {
        return nullptr;
    }
    char* token = cursor;
    // Leading delimiters are skipped; if only delimiters remain, an empty token at the end is
    // returned, and the next call returns null.
    while (isIn(*token, delimiters)) {
        ++token;
    }
    return endToken(token, cursor, [delimiters](char c) { return isIn(c, delimiters); });
}

CTextPtr copyToken(char*& cursor, const char* delimiters) {
    if (cursor == nullptr || delimiters == nullptr) {
        return nullptr;
    }
    char* p = skipSpaces(cursor);
    // A quoted token drops each backslash and keeps the byte after it, with no C escape letters;
    // an empty "" gives null but still moves the cursor past the quote.
    if (*p == '"') {
        // Find the closing quote first, so that a text without one stays untouched.
        const char* scan = p + 1;
        while (*scan != '\0' && *scan != '"') {
            if (*scan == '\\') {
                if (*++scan == '\0') {
                    return nullptr;
                }
            }
            ++scan;
        }
        if (*scan == '\0') {
            return nullptr;
        }
        char* out = p + 1;
        char* in = p + 1;
        while (*in != '"') {
            if (*in == '\\') {
                ++in;
            }
            *out++ = *in++;
        }
        *in = '\0';
        *out = '\0';
        cursor = in + 1;
        const std::size_t length = static_cast<std::size_t>(out - (p + 1));
        return length == 0 ? nullptr : copyOf(p + 1, length);
    }
    char* end = p;
    while (*end != '\0' && !isIn(*end, delimiters)) {
        ++end;
    }
    // An unquoted token leaves the cursor on its delimiter, not past it as nextTokenOf does.
    cursor = end;
    const std::size_t length = static_cast<std::size_t>(end - p);
    return length == 0 ? nullptr : copyOf(p, length);
}

CTextPtr copyTokenDefault(char*& cursor) {
    return copyToken(cursor, DEFAULT_DELIMITERS);
}

char* nextQuotedToken(char*& cursor, const char* delimiters, bool unescape) {
    if (cursor == nullptr || delimiters == nullptr) {
        return nullptr;
    }
    char* p = skipSpaces(cursor);
    if (*p == '\0') {
        return nullptr;
    }
    if (*p == '"') {
        // Without unescape a backslash has no effect, so \" ends the token; an unclosed quote
        // returns null with the cursor and buffer unchanged.
        char* end = p + 1;
        while (*end != '\0' && *end != '"') {
            if (unescape && *end == '\\' && end[1] != '\0') {
                ++end;
            }
            ++end;
        }
        if (*end == '\0') {
            return nullptr;
        }
        *end = '\0';
        cursor = end + 1;
        if (unescape) {
            unescapeCText(p + 1);
        }
        return p + 1;
    }
    // Only blanks are skipped before an unquoted token, and the token ends at the first delimiter,
    // which becomes NUL.
    return endToken(p, cursor, [delimiters](char c) { return isIn(c, delimiters); });
}

char* nextQuotedTokenDefault(char*& cursor, bool unescape) {
    return nextQuotedToken(cursor, DEFAULT_DELIMITERS, unescape);
}

char closingBracket(char opening) {
    switch (opening) {
        case '(':
            return ')';
        case '<':
            return '>';
        case '[':
            return ']';
        case '{':
            return '}';
        default:
            return '\0';
    }
}

namespace {

// The matching closing bracket of the group opening at `open`, or null.
char* matchingBracket(char* open) {
    const char close = closingBracket(*open);
    if (close == '\0') {
        return nullptr;
    }
    int depth = 0;
    for (char* p = open; *p != '\0'; ++p) {
        if (*p == *open) {
            ++depth;
        } else if (*p == close && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

// A group that is not a bracket or is not closed returns null and leaves the cursor where it was;
// otherwise the inside is returned in place.
char* takeBracketed(char*& cursor) {
    if (cursor == nullptr) {
        return nullptr;
    }
    char* open = skipSpaces(cursor);
    char* close = matchingBracket(open);
    if (close == nullptr) {
        return nullptr;
    }
    *close = '\0';
    cursor = close + 1;
    return open + 1;
}

char* nextBracketedOrWord(char*& cursor) {
    if (cursor == nullptr) {
        return nullptr;
    }
    char* p = skipSpaces(cursor);
    if (*p == '\0') {
        return nullptr;
    }
    // If the text is not a closed bracket group, it is read as a word up to a blank, tab or line
    // end, so "(abc" yields "(abc".
    char* close = matchingBracket(p);
    if (close != nullptr) {
        *close = '\0';
        cursor = close + 1;
        return p + 1;
    }
    return endToken(p, cursor, isWordSeparator);
}

int matchWordAt(char*& cursor, const char* word) {
    if (cursor == nullptr || word == nullptr) {
        return -1;
    }
    // Tabs are not skipped here, and the cursor keeps the skipped blanks and line ends even when
    // the match fails.
    while (*cursor == ' ' || *cursor == '\r' || *cursor == '\n') {
        ++cursor;
    }
    if (*cursor == '\0') {
        return -1;
    }
    const std::size_t length = std::strlen(word);
    std::size_t available = 0;
    while (available < length && cursor[available] != '\0') {
        ++available;
    }
    const char after = cursor[available];
    // The word must be followed by the end or a blank or line end, else -1 is returned: "ENDX"
    // fails for "end", and -1 also comes back at the end of the text.
    if (available == length && after != '\0' && after != ' ' && after != '\r' && after != '\n') {
        return -1;
    }
    const int diff = compareNoCaseN(cursor, word, length);
    if (diff != 0) {
        return diff;
    }
    // For "END x" and "end" the cursor moves 4 bytes to "x", past the separator.
    cursor += length + (after != '\0' ? 1 : 0);
    return 0;
}

// No blanks are skipped and no word boundary is checked, so "ENDX" with "end" gives 0 and leaves
// the cursor on "X".
int skipPrefix(char*& cursor, const char* word) {
    if (cursor == nullptr || word == nullptr) {
        return -1;
    }
    const std::size_t length = std::strlen(word);
    const int diff = compareNoCaseN(cursor, word, length);
    if (diff == 0) {
        cursor += length;
    }
    return diff;
}

bool skipWord(char*& cursor, const char* word) {
    if (cursor == nullptr || word == nullptr) {
        return false;
    }
    char* p = skipSpaces(cursor);
    // On failure the cursor is unchanged, because the blanks are skipped in a local copy.
    if (!startsWithNoCase(p, word)) {
        return false;
    }
    cursor = p + std::strlen(word);
    return true;
}

bool readAtomOrWord(char*& cursor, const char* word, char* buffer, std::size_t size) {
    if (cursor == nullptr) {
        return false;
    }
    if (word != nullptr) {
        char* p = skipSpaces(cursor);
        if (startsWithNoCase(p, word)) {
            cursor = p + std::strlen(word);
            // A matched word leaves an empty buffer, which tells it apart from a token read.
            buffer[0] = '\0';
            return true;
        }
    }
    const char* token = nextQuotedTokenDefault(cursor, true);
    if (token == nullptr) {
        return false;
    }
    // Expects a size of at least 1; with size 4 the token "hello" is stored as "hel".
    const std::size_t length = std::min(std::strlen(token), size - 1);
    std::memcpy(buffer, token, length);
    buffer[length] = '\0';
    return true;
}

int indexOfWord(const char* word, const char* const* list, int fallback) {
    if (word == nullptr || list == nullptr) {
        return fallback;
    }
    // The list ends at a null entry, and the first equal entry wins when entries repeat.
    for (int i = 0; list[i] != nullptr; ++i) {
        if (compareNoCase(word, list[i]) == 0) {
            return i;
        }
    }
    return fallback;
}

int indexOfPrefix(const char* word, const char* const* list, int fallback) {
    if (word == nullptr || list == nullptr) {
        return fallback;
    }
    for (int i = 0; list[i] != nullptr; ++i) {
        // This tests whether `word` starts with the entry, so an earlier short entry hides later
        // ones: with {"a", "ab"} the word "abc" gives 0.
        if (startsWithNoCase(word, list[i])) {
            return i;
        }
    }
    return fallback;
}

}  // namespace iCal
