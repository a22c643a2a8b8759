#include "runtime/IniReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/Exception.h"
#include "tests/support/TempDir.h"

using Qmsy::formatIntText;
using Qmsy::readIniInt;
using Qmsy::readIniValue;
using Qmsy::readIniValueOrFail;

namespace {

class IniReaderTest : public ::testing::Test {
  protected:
    QmsyTest::TempDir dir_;
};

TEST_F(IniReaderTest, MissingFileGivesDefaults) {
    const std::string path = dir_.file("missing.ini");
    EXPECT_EQ("dflt", readIniValue(path, "SETTINGS", "KEY", "dflt"));
    EXPECT_EQ("", readIniValue(path, "SETTINGS", "KEY"));
    EXPECT_EQ(9, readIniInt(path, "SETTINGS", "KEY", 9));
}

TEST_F(IniReaderTest, ReadsKeysBySectionAndBeforeTheFirstSection) {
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

TEST_F(IniReaderTest, StrictReadGivesTheDefaultOnlyWhenTheFileIsAbsent) {
    EXPECT_EQ("dflt", readIniValueOrFail(dir_.file("missing.ini"), "S", "KEY", "dflt"));
    const std::string good = dir_.write("good.ini", "[S]\nKEY=abc\nEMPTY=\n");
    EXPECT_EQ("abc", readIniValueOrFail(good, "S", "KEY", "dflt"));
    EXPECT_EQ("dflt", readIniValueOrFail(good, "S", "EMPTY", "dflt"));
    EXPECT_EQ("dflt", readIniValueOrFail(good, "S", "MISSING", "dflt"));

    const std::string duplicated = dir_.write("bad.ini", "[S]\nKEY=abc\nKEY=abc\n");
    const std::string unreadable = dir_.write("locked.ini", "[S]\nKEY=abc\n");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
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
    dir_.write("c.ini", "[S]\nK=two\n");
    EXPECT_EQ("two", readIniValue(path, "S", "K"));
}

TEST(FormatIntTextTest, FillsNumberThenText) {
    EXPECT_EQ("7 users: abc", formatIntText("%d users: %s", 7, "abc"));
    EXPECT_EQ("-1/x", formatIntText("%1%/%2%", -1, "x"));
}

}  // namespace
