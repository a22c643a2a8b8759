// The model's helpers on modifiable, NUL-terminated byte texts: case-insensitive
// comparison, search and wildcard matching, escaping, line ends and cursor tokenising.
#pragma once

#include <cstddef>
#include <memory>

namespace iCal {

// A text allocated by a helper below and owned by the caller; empty (none) where
// a helper gives no text.
using CTextPtr = std::unique_ptr<char[]>;

// Case-insensitive means byte-wise after tolower in the "C" locale: only ASCII
// letters fold. A null text or cursor is "absent"; each helper says what it then
// gives. A cursor is a position in a text that the tokenising helpers read from
// and move forward; several of them end the token in place with a NUL byte.
// Nothing here throws except std::bad_alloc.

// Every space of `text` becomes `byte`, and back; every byte of `text` that
// occurs in `set` becomes `byte`. Absent text or set: nothing.
void replaceSpaces(char* text, char byte);
void restoreSpaces(char* text, char byte);
void replaceChars(char* text, const char* set, char byte);
// Removes every LF in place.
void removeLineFeeds(char* text);
void toLowerInPlace(char* text);
void toUpperInPlace(char* text);

// 0 when equal case-insensitively, else the difference of the first differing
// folded bytes taken as unsigned. Absent sides: 0 when both are, negative when
// only `a` is, positive when only `b` is. The N form looks at `count` bytes at most.
int compareNoCase(const char* a, const char* b);
int compareNoCaseN(const char* a, const char* b, std::size_t count);

// The first case-insensitive occurrence of `needle` in `text`, or null; an empty
// needle gives `text`. The N form looks only at the first `count` bytes and
// accepts a match only when it ends before the last of them.
const char* findNoCase(const char* text, const char* needle);
const char* findNoCaseN(const char* text, const char* needle, std::size_t count);

// Case-insensitive match of the whole text: "*" is any run of bytes (followed by
// more pattern, a non-empty one). matchPattern adds "%": any run of bytes that
// holds no `delimiter`. Absent text or pattern: false.
bool matchStar(const char* text, const char* pattern);
bool matchPattern(const char* text, const char* pattern, char delimiter);

// BEL, BS, TAB, LF, VT, FF, CR, '"', '\'' and '\\' written as a backslash and a, b,
// t, n, v, f, r, '"', '\'' or '\\'. Absent text: none.
CTextPtr escapeCText(const char* text);
// The inverse, in place; "\0" gives a NUL byte (ending the text), a backslash
// before any other unknown byte gives "?", a trailing backslash is dropped.
void unescapeCText(char* text);

// Line ends made CR LF (a lone CR or a lone LF becomes CR LF); with dot stuffing
// a "." that begins a line after a line end is doubled. Absent text: none.
CTextPtr toCrLf(const char* text, bool dotStuffing);

// A copy of `text`; an empty text gives none. REQUIRES: text is not null.
CTextPtr strdup(const char* text);

// Skips leading delimiters; the token runs to the next delimiter, which becomes
// NUL, and the cursor moves past it; without one the token is the rest and the
// cursor moves to the end. Null when the cursor or the set is absent or the text
// at the cursor is empty; a text of delimiters only gives an empty token.
char* nextTokenOf(char*& cursor, const char* delimiters);

// Skips spaces; a token starting with '"' runs to the next '"', a backslash taking
// the byte after it literally; the token is moved into place over the quoted text,
// the closing quote becomes NUL and the cursor moves after it (none, cursor
// unchanged, when the text ends first). Any other token runs to the first
// delimiter, on which the cursor stops, or to the end. An empty token gives none.
CTextPtr copyToken(char*& cursor, const char* delimiters);
// copyToken with the delimiters " \t\r\n({[]})".
CTextPtr copyTokenDefault(char*& cursor);

// Skips spaces; a token starting with '"' runs to the next '"' (with `unescape` a
// backslash skips the byte after it, and the token is then decoded in place as by
// unescapeCText); the closing quote becomes NUL and the cursor moves past it.
// Any other token runs to the first delimiter, which becomes NUL, the cursor
// moving past it, or to the end. Null, cursor unchanged, when the cursor or set
// is absent, the rest is empty or a quoted token lacks its closing quote.
char* nextQuotedToken(char*& cursor, const char* delimiters, bool unescape);
char* nextQuotedTokenDefault(char*& cursor, bool unescape);

// ')' for '(', '>' for '<', ']' for '[', '}' for '{'; 0 for any other byte.
char closingBracket(char opening);

// Skips spaces; the text must start with '(', '<', '[' or '{'. The token is the
// text between it and its matching closing bracket (nested brackets of the same
// kind counted), which becomes NUL; the cursor moves past it. Null, cursor
// unchanged, without an opening bracket or a matching closing one.
char* takeBracketed(char*& cursor);
// A bracketed group as takeBracketed, else a word from the first non-space byte
// to the next space, tab, CR or LF, which becomes NUL (the cursor moving past it),
// or to the end. Null, cursor unchanged, when the rest is empty.
char* nextBracketedOrWord(char*& cursor);

// Skips spaces, CR and LF (moving the cursor). 0 when the text there starts with
// `word` case-insensitively followed by a space, CR, LF or the end: the cursor then
// moves past the word and that one separator. -1 when the cursor or the word is
// absent, the text is empty, or the byte after the word's length is no separator;
// otherwise the difference of the first differing folded bytes.
int matchWordAt(char*& cursor, const char* word);
// 0 when the text at the cursor starts with `word` case-insensitively (no spaces
// skipped, no separator needed), the cursor moving past it; otherwise the
// difference of the first differing folded bytes; -1 when either is absent.
int skipPrefix(char*& cursor, const char* word);
// Skips spaces; true when the text then starts with `word` case-insensitively,
// the cursor moving past it; false with the cursor unchanged otherwise.
bool skipWord(char*& cursor, const char* word);

// With `word` given: spaces skipped, and when the text starts with the word the
// cursor moves past it, the buffer becomes empty and the result is true.
// Otherwise the token of nextQuotedTokenDefault with unescaping, copied into the
// buffer cut to size - 1 bytes; false when there is none or the cursor is absent.
// REQUIRES: size >= 1.
bool readAtomOrWord(char*& cursor, const char* word, char* buffer, std::size_t size);

// Index in `list` (ended by a null entry) of the first entry equal to `word`
// case-insensitively, or of the first entry that is a case-insensitive prefix of
// `word` (an empty entry is a prefix of every word); `fallback` when there is
// none or either argument is absent.
int indexOfWord(const char* word, const char* const* list, int fallback);
int indexOfPrefix(const char* word, const char* const* list, int fallback);

}  // namespace iCal
