// The model's helpers on modifiable C texts: comparison, search, matching, escaping, tokens.
#include "ical/CText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A modifiable copy of a text, for the helpers that write into it.
class Text {
  public:
    // The constructor copies the characters and appends a NUL, so data() is a C string that the
    // in-place helpers may shorten or overwrite without touching the caller's std::string.
    explicit Text(const std::string& text) : bytes_(text.begin(), text.end()) {
        bytes_.push_back('\0');
    }
    // The pointer stays valid while the Text lives, because nothing grows the vector after
    // construction.
    char* data() { return bytes_.data(); }

  private:
    std::vector<char> bytes_;
};

// The result is the difference of the first pair of bytes that differ after folding ASCII to lower
// case. So "ab" against "abc" gives 0 - 'c', and "Zeta" against "alpha" gives 'z' - 'a'. Bytes
// above 0x7F are not folded, so 0xC3 and 0xE3 stay 32 apart. An absent text sorts before any
// present one.
TEST(CTextTest, CompareNoCaseFoldsAsciiAndOrdersAbsentTexts) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abd", 'c' - 'd'},
        {"ab", "abc", -'c'},
        {"Zeta", "alpha", 'z' - 'a'},
        {"\xC3", "\xE3", 0xC3 - 0xE3},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, iCal::compareNoCase(c.a, c.b)) << c.a << " " << c.b;
    }
    EXPECT_LT(iCal::compareNoCase(nullptr, "a"), 0);
    EXPECT_GT(iCal::compareNoCase("a", nullptr), 0);
    // Only the first n bytes count: with 3, "abc" meets "ABC" and is equal; with 4, 'x' meets 'y'.
    EXPECT_EQ(0, iCal::compareNoCaseN("abcX", "ABCY", 3));
    EXPECT_NE(0, iCal::compareNoCaseN("abcX", "ABCY", 4));
}

TEST(CTextTest, FindNoCase) {
    const char* text = "Hello World";
    // A match returns a pointer into the searched text (offset 6 here), not a copy; an empty
    // needle matches at the start, and either text being absent gives nullptr.
    EXPECT_EQ(text + 6, iCal::findNoCase(text, "WORLD"));
    EXPECT_EQ(text, iCal::findNoCase(text, ""));
    EXPECT_EQ(nullptr, iCal::findNoCase(text, "worlds"));
    EXPECT_EQ(nullptr, iCal::findNoCase(nullptr, "a"));
    EXPECT_EQ(nullptr, iCal::findNoCase(text, nullptr));

    // A match must end before the last of the `count` bytes.
    const char* abcd = "abcd";
    // "BC" ends at index 2, inside a count of 4 but at the excluded last byte of a count of 3; a
    // count of 10 passes the terminator, yet "CD" at index 2 is still found.
    EXPECT_EQ(abcd + 1, iCal::findNoCaseN(abcd, "BC", 4));
    EXPECT_EQ(nullptr, iCal::findNoCaseN(abcd, "BC", 3));
    EXPECT_EQ(nullptr, iCal::findNoCaseN(abcd, "cd", 4));
    EXPECT_EQ(abcd + 2, iCal::findNoCaseN(abcd, "CD", 10));
}

// Both matchers ignore case. '*' spans any run, '/' included, and matchStar takes '%' literally.
// matchPattern also takes '%', which spans any run, empty too, without the separator, so "a/c"
// fails "a%c" while "box/" meets "box/%".
TEST(CTextTest, WildcardMatching) {
    struct Case {
        const char* text;
        const char* pattern;
        bool star;     // matchStar
        bool percent;  // matchPattern with '/'
    };
    const Case cases[] = {
        {"abc", "A*", true, true},
        {"abc", "*", true, true},
        {"", "*", true, true},
        {"", "*x", false, false},
        {"a", "a*b", false, false},
        {"ab", "*B", true, true},
        {"abc", "abc", true, true},
        {"abc", "ab", false, false},
        {"box/sub", "box/%", false, true},
        {"box/sub", "%", false, false},
        {"box/sub", "%/sub", false, true},
        {"box/", "box/%", false, true},
        {"a/c", "a%c", false, false},
        {"abc", "a%c", false, true},
        {"x/y/z", "*/z", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.star, iCal::matchStar(c.text, c.pattern)) << c.text << " " << c.pattern;
        EXPECT_EQ(c.percent, iCal::matchPattern(c.text, c.pattern, '/'))
            << c.text << " " << c.pattern;
    }
    // An absent text or pattern never matches.
    EXPECT_FALSE(iCal::matchStar(nullptr, "*"));
    EXPECT_FALSE(iCal::matchPattern("a", nullptr, '/'));
}

// escapeCText returns an owned copy with backslash pairs; unescapeCText rewrites in place and can
// only shrink the text.
TEST(CTextTest, CEscapesRoundTripAndUnknownPairsBecomeQuestionMarks) {
    const std::string plain = "a\a\b\t\n\v\f\r\"'\\z";
    const iCal::CTextPtr escaped = iCal::escapeCText(plain.c_str());
    EXPECT_STREQ("a\\a\\b\\t\\n\\v\\f\\r\\\"\\'\\\\z", escaped.get());
    iCal::unescapeCText(escaped.get());
    EXPECT_EQ(plain, std::string(escaped.get()));

    // An unknown pair such as "\q" becomes '?', and a lone trailing backslash is dropped.
    Text unknown("x\\qy\\");
    iCal::unescapeCText(unknown.data());
    EXPECT_STREQ("x?y", unknown.data());
    // "\0" writes a NUL, which ends the text at that point.
    Text nul("ab\\0cd");
    iCal::unescapeCText(nul.data());
    EXPECT_STREQ("ab", nul.data());
    EXPECT_EQ(nullptr, iCal::escapeCText(nullptr));
}

// LF, CR LF and a lone CR each become one CR LF. "\n\r" gives two line ends, because CR after LF
// is not a pair. With dot stuffing, a '.' that begins a line after a break is doubled, but one at
// the very start of the text is not.
TEST(CTextTest, CrLfLineEndsWithDotStuffing) {
    EXPECT_STREQ("a\r\nb\r\nc\r\nd", iCal::toCrLf("a\nb\r\nc\rd", false).get());
    EXPECT_STREQ("a\r\n..b", iCal::toCrLf("a\n.b", true).get());
    EXPECT_STREQ(".a\r\n..\r\n..", iCal::toCrLf(".a\r\n.\r.", true).get());
    EXPECT_STREQ("\r\n\r\n", iCal::toCrLf("\n\r", false).get());
    EXPECT_EQ(nullptr, iCal::toCrLf(nullptr, true));
}

// The steps share one buffer, so each expectation depends on the rewrites before it.
// removeLineFeeds closes the gaps it leaves, and replaceChars replaces any byte of its set.
TEST(CTextTest, InPlaceRewrites) {
    Text text("a b\nc D\n");
    iCal::replaceSpaces(text.data(), '_');
    EXPECT_STREQ("a_b\nc_D\n", text.data());
    iCal::removeLineFeeds(text.data());
    EXPECT_STREQ("a_bc_D", text.data());
    iCal::restoreSpaces(text.data(), '_');
    EXPECT_STREQ("a bc D", text.data());
    iCal::replaceChars(text.data(), "bD", '*');
    EXPECT_STREQ("a *c *", text.data());
    iCal::toUpperInPlace(text.data());
    EXPECT_STREQ("A *C *", text.data());
    iCal::toLowerInPlace(text.data());
    EXPECT_STREQ("a *c *", text.data());
    iCal::replaceSpaces(nullptr, '_');

    // strdup gives nullptr for an empty text rather than an empty copy.
    EXPECT_EQ(nullptr, iCal::strdup(""));
    EXPECT_STREQ("x y", iCal::strdup("x y").get());
}

// nextTokenOf skips leading delimiters, writes a NUL after the token and advances the cursor past
// it. Once the text is used up, it gives nullptr.
TEST(CTextTest, NextTokenOfEndsTokensInPlace) {
    Text text(" ,a,,b");
    char* cursor = text.data();
    EXPECT_STREQ("a", iCal::nextTokenOf(cursor, " ,"));
    EXPECT_STREQ("b", iCal::nextTokenOf(cursor, " ,"));
    EXPECT_EQ(nullptr, iCal::nextTokenOf(cursor, " ,"));

    Text delimiters(",,,");
    cursor = delimiters.data();
    // A text made only of delimiters still yields one empty token.
    EXPECT_STREQ("", iCal::nextTokenOf(cursor, ","));
    char* absent = nullptr;
    EXPECT_EQ(nullptr, iCal::nextTokenOf(absent, ","));
}

// copyToken skips leading blanks and returns an owned copy, leaving the cursor on the delimiter.
TEST(CTextTest, CopyTokenReadsPlainAndQuotedTokens) {
    Text text("  NAME;X=1");
    char* cursor = text.data();
    EXPECT_STREQ("NAME", iCal::copyToken(cursor, ";:").get());
    EXPECT_EQ(';', *cursor);

    // Inside quotes, a backslash escapes the next byte and delimiters are kept; the cursor ends
    // just after the closing quote.
    Text quoted("\"a\\\"b;c\";rest");
    cursor = quoted.data();
    EXPECT_STREQ("a\"b;c", iCal::copyToken(cursor, ";").get());
    EXPECT_STREQ(";rest", cursor);

    // Without a closing quote, or with a quote escaped by a final backslash, copyToken gives
    // nullptr and leaves both cursor and text untouched.
    for (const char* open : {"\"no end", "\"ends in a backslash\\"}) {
        Text unterminated(open);
        cursor = unterminated.data();
        EXPECT_EQ(nullptr, iCal::copyToken(cursor, ";")) << open;
        EXPECT_EQ(unterminated.data(), cursor) << open;
        EXPECT_STREQ(open, unterminated.data());
    }

    // An empty token also gives nullptr, with the cursor unmoved.
    Text empty(";x");
    cursor = empty.data();
    EXPECT_EQ(nullptr, iCal::copyToken(cursor, ";"));
    EXPECT_EQ(empty.data(), cursor);

    Text brackets("word(arg)");
    cursor = brackets.data();
    // copyTokenDefault stops at an opening bracket.
    EXPECT_STREQ("word", iCal::copyTokenDefault(cursor).get());
    EXPECT_EQ('(', *cursor);
}

// Passing true unescapes the quoted token, so "\t" becomes a tab. An unquoted token runs to the
// next delimiter.
TEST(CTextTest, NextQuotedTokenUnescapesOnRequest) {
    Text text(" \"a\\tb\\\"c\" next,last");
    char* cursor = text.data();
    EXPECT_STREQ("a\tb\"c", iCal::nextQuotedTokenDefault(cursor, true));
    EXPECT_STREQ("next,last", iCal::nextQuotedToken(cursor, " ", false));
    EXPECT_EQ(nullptr, iCal::nextQuotedToken(cursor, " ", false));

    // With false, the backslash stays, so \" does not escape and that quote closes the token,
    // leaving " b\"" at the cursor.
    Text raw("\"a\\\" b\"");
    cursor = raw.data();
    EXPECT_STREQ("a\\", iCal::nextQuotedToken(cursor, " ", false));
    EXPECT_STREQ(" b\"", cursor);

    // An unclosed quote gives nullptr and restores the cursor to where the call began.
    Text open("  \"never closed");
    cursor = open.data();
    EXPECT_EQ(nullptr, iCal::nextQuotedToken(cursor, " ", true));
    EXPECT_EQ(open.data(), cursor);
}

// Only the four bracket kinds have a partner; any other byte gives '\0'.
TEST(CTextTest, BracketedGroupsAndWords) {
    EXPECT_EQ(')', iCal::closingBracket('('));
    EXPECT_EQ('>', iCal::closingBracket('<'));
    EXPECT_EQ(']', iCal::closingBracket('['));
    EXPECT_EQ('}', iCal::closingBracket('{'));
    EXPECT_EQ('\0', iCal::closingBracket('x'));

    // Nested brackets are counted, so the inner "(b)" stays in the result and the cursor moves
    // past the matching ')'. Unbalanced input or a missing bracket gives nullptr with the cursor
    // unmoved.
    Text nested(" (a (b) c) d");
    char* cursor = nested.data();
    EXPECT_STREQ("a (b) c", iCal::takeBracketed(cursor));
    EXPECT_STREQ(" d", cursor);

    for (const char* refused : {" (a (b) c", "word"}) {
        Text text(refused);
        cursor = text.data();
        EXPECT_EQ(nullptr, iCal::takeBracketed(cursor)) << refused;
        EXPECT_EQ(text.data(), cursor) << refused;
    }

    // A word ends at a space or tab; a bracket that never closes comes back as part of a plain
    // word, "(open".
    Text words("  [x y] word\tnext (open");
    cursor = words.data();
    EXPECT_STREQ("x y", iCal::nextBracketedOrWord(cursor));
    EXPECT_STREQ("word", iCal::nextBracketedOrWord(cursor));
    EXPECT_STREQ("next", iCal::nextBracketedOrWord(cursor));
    EXPECT_STREQ("(open", iCal::nextBracketedOrWord(cursor));
    EXPECT_EQ(nullptr, iCal::nextBracketedOrWord(cursor));
}

// matchWordAt skips white space including CR LF and compares without case. The word must end
// there, so "BEGINX" fails. On a match, it also skips the spaces that follow.
TEST(CTextTest, WordMatchingAtTheCursor) {
    Text text(" \r\nBEGIN rest");
    char* cursor = text.data();
    EXPECT_EQ(0, iCal::matchWordAt(cursor, "begin"));
    EXPECT_STREQ("rest", cursor);
    EXPECT_EQ(0, iCal::matchWordAt(cursor, "REST"));
    EXPECT_STREQ("", cursor);
    EXPECT_EQ(-1, iCal::matchWordAt(cursor, "x"));

    Text glued("BEGINX");
    cursor = glued.data();
    EXPECT_EQ(-1, iCal::matchWordAt(cursor, "begin"));
    Text other("alph beta");
    cursor = other.data();
    // A mismatch returns the difference of the first folded bytes ('a' - 'b') and leaves the
    // cursor where it was.
    EXPECT_EQ('a' - 'b', iCal::matchWordAt(cursor, "BETA"));
    EXPECT_EQ(other.data(), cursor);

    Text prefixed("VALUE=DATE");
    cursor = prefixed.data();
    // skipPrefix needs no word end after the prefix; an absent cursor gives -1.
    EXPECT_EQ(0, iCal::skipPrefix(cursor, "value="));
    EXPECT_STREQ("DATE", cursor);
    EXPECT_EQ('d' - 'x', iCal::skipPrefix(cursor, "X"));
    char* absent = nullptr;
    EXPECT_EQ(-1, iCal::skipPrefix(absent, "x"));

    // skipWord looks only at the first word after the blanks and stops before the space that
    // follows it.
    Text spaced("   Hello there");
    cursor = spaced.data();
    EXPECT_FALSE(iCal::skipWord(cursor, "there"));
    EXPECT_EQ(spaced.data(), cursor);
    EXPECT_TRUE(iCal::skipWord(cursor, "HELLO"));
    EXPECT_STREQ(" there", cursor);
}

// The buffer holds 4 bytes, so at most 3 characters plus NUL are kept. Meeting the stop word "end"
// gives true with an empty buffer. The quoted atom is unescaped, "ab\n", and both it and "word"
// are cut to fit.
TEST(CTextTest, ReadAtomOrWord) {
    char buffer[4];
    Text text(" end \"ab\\ncdef\" word");
    char* cursor = text.data();
    EXPECT_TRUE(iCal::readAtomOrWord(cursor, "END", buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);
    EXPECT_TRUE(iCal::readAtomOrWord(cursor, "END", buffer, sizeof buffer));
    EXPECT_STREQ("ab\n", buffer);
    EXPECT_TRUE(iCal::readAtomOrWord(cursor, nullptr, buffer, sizeof buffer));
    EXPECT_STREQ("wor", buffer);
    EXPECT_FALSE(iCal::readAtomOrWord(cursor, nullptr, buffer, sizeof buffer));
    char* absent = nullptr;
    EXPECT_FALSE(iCal::readAtomOrWord(absent, "x", buffer, sizeof buffer));
}

// The lists end with nullptr. The default comes back when nothing matches or the text is absent.
TEST(CTextTest, WordAndPrefixLookUp) {
    const char* const days[] = {"SU", "MO", "TU", nullptr};
    EXPECT_EQ(1, iCal::indexOfWord("mo", days, -1));
    EXPECT_EQ(-1, iCal::indexOfWord("mon", days, -1));
    EXPECT_EQ(7, iCal::indexOfWord(nullptr, days, 7));

    // The first entry that prefixes the text wins, so "BYDAY=" must come before "BY", and the
    // empty entry matches anything.
    const char* const keywords[] = {"BYDAY=", "BY", "", nullptr};
    EXPECT_EQ(0, iCal::indexOfPrefix("byday=MO", keywords, -1));
    EXPECT_EQ(1, iCal::indexOfPrefix("bymonth=1", keywords, -1));
    EXPECT_EQ(2, iCal::indexOfPrefix("anything", keywords, -1));
    EXPECT_EQ(-1, iCal::indexOfPrefix("x", nullptr, -1));
}

}  // namespace
