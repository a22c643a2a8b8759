/*
 * Tests INI reading on files in a fresh temporary directory: lookups by section and key,
 * whole-integer conversion, and what a missing, malformed or unreadable file gives to the lenient
 * readers, which fall back to defaults, and to the strict one, which throws. An IniSnapshot pins
 * one file's content from its construction until it ends, serving every reader of that path; other
 * paths are still read from disk, and a nested snapshot of another file ends on its own.
 */
#include "runtime/IniReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/Exception.h"
#include "tests/support/TempDir.h"

using Qmsy::formatIntText;
using Qmsy::IniSnapshot;
using Qmsy::readIniInt;
using Qmsy::readIniText;
using Qmsy::readIniValue;
using Qmsy::readIniValueOrFail;

namespace {

// The fixture gives each test its own temporary directory, so files written in one test do not
// reach another.
class IniReaderTest : public ::testing::Test {
  protected:
    QmsyTest::TempDir dir_;
};

TEST_F(IniReaderTest, MissingFileGivesDefaults) {
    const std::string path = dir_.file("missing.ini");
    EXPECT_EQ("dflt", readIniValue(path, "SETTINGS", "KEY", "dflt"));
    // Without a default, an absent value reads as the empty string.
    EXPECT_EQ("", readIniValue(path, "SETTINGS", "KEY"));
    EXPECT_EQ(9, readIniInt(path, "SETTINGS", "KEY", 9));
}

TEST_F(IniReaderTest, ReadsKeysBySectionAndBeforeTheFirstSection) {
    // Keys before the first section belong to section "". Names are case-sensitive, keys and
    // values are trimmed, an empty value yields the default, and lines starting with ';' or '#'
    // are not keys.
    const std::string path = dir_.write("a.ini",
                                        "TOP = first\n"
                                        "[SETTINGS]\n"
                                        "KEY=abc\n"
                                        "  SPACED  =  some value  \n"
                                        "EMPTY=\n"
                                        "; comment=1\n"
                                        "# hash=2\n"
                                        "[MAIL]\n"
                                        "KEY=mail\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"SETTINGS", "KEY", "abc"},
        {"MAIL", "KEY", "mail"},
        {"", "TOP", "first"},
        {"", "KEY", "dflt"},
        {"SETTINGS", "SPACED", "some value"},
        {"SETTINGS", "EMPTY", "dflt"},
        {"settings", "KEY", "dflt"},
        {"SETTINGS", "key", "dflt"},
        {"SETTINGS", "MISSING", "dflt"},
        {"SETTINGS", "; comment", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, readIniValue(path, c.section, c.key, "dflt"))
            << c.section << "." << c.key;
    }
}

TEST_F(IniReaderTest, MalformedFileGivesDefaultsForEveryKey) {
    // One bad line, whether a line without '=', a repeated key or an unclosed bracket, spoils the
    // whole file: even the well-formed KEY=abc yields the default.
    const char* bodies[] = {
        "[SETTINGS]\nKEY=abc\nno equals sign here\n",
        "[SETTINGS]\nKEY=abc\nKEY=def\n",
        "[SETTINGS\nKEY=abc\n",
    };
    for (const char* body : bodies) {
        const std::string path = dir_.write("bad.ini", body);
        EXPECT_EQ("dflt", readIniValue(path, "SETTINGS", "KEY", "dflt")) << body;
    }
}

// The strict reader treats an absent file like the lenient one, but a malformed or unreadable file
// throws QmsyException instead of yielding the default.
TEST_F(IniReaderTest, StrictReadGivesTheDefaultOnlyWhenTheFileIsAbsent) {
    EXPECT_EQ("dflt", readIniValueOrFail(dir_.file("missing.ini"), "S", "KEY", "dflt"));
    const std::string good = dir_.write("good.ini", "[S]\nKEY=abc\nEMPTY=\n");
    EXPECT_EQ("abc", readIniValueOrFail(good, "S", "KEY", "dflt"));
    EXPECT_EQ("dflt", readIniValueOrFail(good, "S", "EMPTY", "dflt"));
    EXPECT_EQ("dflt", readIniValueOrFail(good, "S", "MISSING", "dflt"));

    const std::string duplicated = dir_.write("bad.ini", "[S]\nKEY=abc\nKEY=abc\n");
    const std::string unreadable = dir_.write("locked.ini", "[S]\nKEY=abc\n");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // If the file still opens after its permissions were removed, the test runs with rights that
    // permissions do not limit, and the unreadable case is skipped.
    const bool root = std::ifstream(unreadable).is_open();
    for (const std::string& path : {duplicated, unreadable}) {
        if (path == unreadable && root) {
            continue;  // permissions do not stop the superuser
        }
        try {
            readIniValueOrFail(path, "S", "KEY", "dflt");
            ADD_FAILURE() << path << " gave a value";
        } catch (const Qmsy::QmsyException& e) {
            EXPECT_EQ(
                "The settings file cannot be read; no key is taken from the built-in default.",
                e.message());
        }
    }
}

TEST_F(IniReaderTest, IntegersAreConvertedWhole) {
    const std::string path = dir_.write("n.ini",
                                        "[S]\n"
                                        "A=42\nB=-7\nC=4x\nD=2147483648\nE=  12  \nF=\n"
                                        "G=-2147483648\n");
    const struct {
        const char* key;
        int32_t expected;
    } cases[] = {{"A", 42}, {"B", -7}, {"C", 5}, {"D", 5}, {"E", 12}, {"F", 5}, {"G", INT32_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, readIniInt(path, "S", c.key, 5)) << c.key;
    }
}

TEST_F(IniReaderTest, ChangesTakeEffectOnTheNextRead) {
    const std::string path = dir_.write("c.ini", "[S]\nK=one\n");
    EXPECT_EQ("one", readIniValue(path, "S", "K"));
    // Nothing is cached between reads, so a rewrite is seen at once.
    dir_.write("c.ini", "[S]\nK=two\n");
    EXPECT_EQ("two", readIniValue(path, "S", "K"));
}

TEST_F(IniReaderTest, ASnapshotServesEveryReaderFromTheFileAsFirstRead) {
    const std::string first = "LOG_LEVEL=TRACE\n[S]\nK=one\nN=3\n";
    const std::string path = dir_.write("s.ini", first);
    const std::string other = dir_.write("o.ini", "[S]\nK=other\n");
    {
        // While the snapshot lives, every reader of `path` gets the content as first read,
        // including readIniText, whose text keeps the LOG_LEVEL line before the first section.
        const IniSnapshot snapshot(path);
        EXPECT_EQ("one", readIniValue(path, "S", "K"));
        dir_.write("s.ini", "[S]\nK=two\nN=4\n");
        dir_.write("o.ini", "[S]\nK=changed\n");
        EXPECT_EQ("one", readIniValue(path, "S", "K"));
        EXPECT_EQ("one", readIniValueOrFail(path, "S", "K", "dflt"));
        EXPECT_EQ(3, readIniInt(path, "S", "N", 0));
        std::string text;
        EXPECT_TRUE(readIniText(path, text));
        EXPECT_EQ(first, text);
        // Another file is read anew.
        EXPECT_EQ("changed", readIniValue(other, "S", "K"));
        {
            // The inner snapshot freezes `other` at "changed"; once it ends, "later" is read from
            // disk while the outer snapshot still holds `path`.
            const IniSnapshot inner(other);
            EXPECT_EQ("changed", readIniValue(other, "S", "K"));
            dir_.write("o.ini", "[S]\nK=later\n");
            EXPECT_EQ("changed", readIniValue(other, "S", "K"));
        }
        EXPECT_EQ("later", readIniValue(other, "S", "K"));
        EXPECT_EQ("one", readIniValue(path, "S", "K"));
    }
    // With no snapshot left, the rewritten file is read.
    EXPECT_EQ("two", readIniValue(path, "S", "K"));
}

// Each reader gives within a snapshot what it gives without one, for every kind of file.
TEST_F(IniReaderTest, ASnapshotChangesNoReadersAnswer) {
    // The unreadable file stays readable when the test runs with unrestricted rights; comparing
    // each answer before and inside the snapshot holds either way.
    const std::string unreadable = dir_.write("locked.ini", "[S]\nK=abc\n");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const struct {
        const char* label;
        std::string path;
    } files[] = {
        {"good", dir_.write("good.ini", "TOP=1\n[S]\nK = abc \nN=42\nE=\n")},
        {"duplicated", dir_.write("dup.ini", "[S]\nK=abc\nK=abc\n")},
        {"no equals sign", dir_.write("noeq.ini", "[S]\nK=abc\nno equals sign here\n")},
        {"unmatched bracket", dir_.write("open.ini", "[S\nK=abc\n")},
        {"missing", dir_.file("missing.ini")},
        {"unreadable", unreadable},
        {"a directory", dir_.file("")},
    };
    // What every reader gives, failures written as text.
    const auto answers = [](const std::string& path) {
        // Each reader's answer for four keys, the last absent from every file, with a strict
        // refusal written as "refused".
        std::string all;
        for (const char* key : {"K", "N", "E", "X"}) {
            all += readIniValue(path, "S", key, "dflt") + "|";
            all += std::to_string(readIniInt(path, "S", key, -1)) + "|";
            try {
                all += readIniValueOrFail(path, "S", key, "dflt") + "|";
            } catch (const Qmsy::QmsyException& e) {
                all += "refused|";
            }
        }
        std::string text;
        all += readIniText(path, text) ? text : "(no text)";
        return all + readIniValue(path, "", "TOP", "dflt");
    };
    for (const auto& file : files) {
        // Computed before the snapshot exists, so `alone` comes from the disk reads only.
        const std::string alone = answers(file.path);
        const IniSnapshot snapshot(file.path);
        EXPECT_EQ(alone, answers(file.path)) << file.label;
    }
}

TEST(FormatIntTextTest, FillsNumberThenText) {
    // The format accepts both printf-like %d/%s and positional %1%/%2% directives, filled with the
    // number first and the text second.
    EXPECT_EQ("7 users: abc", formatIntText("%d users: %s", 7, "abc"));
    EXPECT_EQ("-1/x", formatIntText("%1%/%2%", -1, "x"));
}

}  // namespace
