/*
 * Unit tests for the user-settings row on its own: which zones it keeps, the label and hour offset
 * of each, the fixed zone list, reset to defaults, and its JSON form. setTimezone accepts only
 * four exact zone names, while fromJson keeps whatever zone string it reads, so the JSON tests can
 * push arbitrary text through and back out. A fixture routes warnings into a temporary log file,
 * so the tests can check that broken JSON logs one warning per call and other shapes log nothing.
 */
#include "store/UserSettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "runtime/Ms932.h"
#include "tests/support/Seams.h"
#include "tests/support/TempDir.h"

namespace {

using Qmsy::DB::UserSettings;

TEST(UserSettingsTest, SetTimezoneKeepsTheFourZonesOnly) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"Asia/Bangkok", "Asia/Bangkok"},
        {"Asia/Kuching", "Asia/Kuching"},
        {"Asia/Kuala_Lumpur", "Asia/Kuala_Lumpur"},
        {"Asia/Tokyo", "Asia/Tokyo"},
        {"Asia/Seoul", "Asia/Tokyo"},
        {"", "Asia/Tokyo"},
        {"asia/bangkok", "Asia/Tokyo"},
        {"Asia/Bangkok ", "Asia/Tokyo"},
    };
    for (const auto& c : cases) {
        UserSettings row;
        // Setting a valid zone first proves that an unknown name is replaced by the default, not
        // ignored in favour of the previous value.
        row.setTimezone("Asia/Kuching");
        row.setTimezone(c.given);
        EXPECT_EQ(c.kept, row.getTimezone()) << c.given;
    }
}

TEST(UserSettingsTest, LabelsAndOffsetsOfTheZones) {
    // Expected labels are converted to MS932 so they compare byte for byte with what the getters
    // return.
    const std::string thailand = Qmsy::toMs932("タイ");
    const std::string malaysia = Qmsy::toMs932("マレーシア");
    const std::string japan = Qmsy::toMs932("日本");
    const struct {
        const char* zone;
        std::string label;
        int32_t offset;
    } cases[] = {
        {"Asia/Bangkok", thailand, 7},
        {"Asia/Kuching", malaysia, 8},
        {"Asia/Kuala_Lumpur", malaysia, 8},
        {"Asia/Tokyo", japan, 9},
        {"", japan, 9},
        {"Europe/Paris", japan, 9},
    };
    // Any zone outside the four, including empty, gets the Japan label and offset 9; the negated
    // offset is the plain one with its sign flipped, for example 7 and -7 for Bangkok.
    for (const auto& c : cases) {
        EXPECT_EQ(c.label, UserSettings::getTimezoneLabel(c.zone)) << c.zone;
        EXPECT_EQ(c.offset, UserSettings::getUtcOffsetHoursOf(c.zone)) << c.zone;
        EXPECT_EQ(-c.offset, UserSettings::getNegatedUtcOffsetHoursOf(c.zone)) << c.zone;
    }
    UserSettings row;
    EXPECT_EQ(japan, row.getLabel());
    row.setTimezone("Asia/Bangkok");
    EXPECT_EQ(thailand, row.getLabel());
    EXPECT_EQ(7, row.getUtcOffsetHours());
    EXPECT_EQ(-7, row.getNegatedUtcOffsetHours());
}

TEST(UserSettingsTest, ZoneListIsANewListInItsOrder) {
    std::vector<std::string> list = UserSettings::getTimezoneList();
    EXPECT_EQ((std::vector<std::string>{"Asia/Bangkok", "Asia/Kuching", "Asia/Kuala_Lumpur",
                                        "Asia/Tokyo"}),
              list);
    // Clearing the returned vector leaves the next call at four entries, so each call hands back
    // its own list.
    list.clear();
    EXPECT_EQ(4u, UserSettings::getTimezoneList().size());
}

TEST(UserSettingsTest, NewRowAndClear) {
    UserSettings row;
    EXPECT_EQ(0, row.getId());
    EXPECT_EQ(0, row.getUsersId());
    EXPECT_EQ("Asia/Tokyo", row.getTimezone());
    EXPECT_EQ("Asia/Tokyo", UserSettings::DEFAULT_TIMEZONE);
    row.setId(3);
    row.setUsersId(4);
    row.setTimezone("Asia/Bangkok");
    row.clear();
    EXPECT_EQ(0, row.getId());
    EXPECT_EQ(0, row.getUsersId());
    EXPECT_EQ("Asia/Tokyo", row.getTimezone());
}

TEST(UserSettingsTest, JsonIsPicojsonsCompactFormWithEscapedSolidus) {
    UserSettings row;
    row.setTimezone("Asia/Kuala_Lumpur");
    // The output is compact, with no spaces, and escapes each '/' as '\/'.
    EXPECT_EQ(R"({"timezone":"Asia\/Kuala_Lumpur"})", row.toJson());

    UserSettings read;
    read.fromJson(row.toJson());
    EXPECT_EQ("Asia/Kuala_Lumpur", read.getTimezone());
}

TEST(UserSettingsTest, JsonEscapesAndRestoresControlCharacters) {
    // A zone read from the file is kept as it is, so any text can come back out.
    const std::string odd = std::string("a\"b\\c/d\b\f\n\r\t") + '\x01' + '\x7f' + "\xe6\x97\xa5";
    UserSettings row;
    // fromJson takes "x" although setTimezone would turn it into the default, so a zone read from
    // JSON skips the four-zone check.
    row.fromJson(R"({"timezone":"x"})");
    ASSERT_EQ("x", row.getTimezone());
    row.fromJson(UserSettings().toJson());
    ASSERT_EQ("Asia/Tokyo", row.getTimezone());

    UserSettings source;
    source.fromJson("{\"timezone\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0001\\u007f\xe6\x97\xa5\"}");
    EXPECT_EQ(odd, source.getTimezone());
    EXPECT_EQ("{\"timezone\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0001\\u007f\xe6\x97\xa5\"}",
              source.toJson());
}

class UserSettingsJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only warnings and above go to log.txt in the temp dir, tagged "test", and each log line
        // carries that tag after its level.
        logger_.configure(dir_.write("qmsy.ini", "LOG_LEVEL=WARN\nFILE_PATH=log.txt\n"), "test");
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(QmsyTest::TempDir::read(dir_.file("log.txt")));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    QmsyTest::TempDir dir_;
    QmsyTest::ScopedLogger logger_;
};

TEST_F(UserSettingsJsonTest, BrokenTextKeepsTheZoneAndLogsAWarning) {
    const struct {
        std::string json;
        std::string error;
    } cases[] = {
        {"", "syntax error at line 1 near: "},
        {"{", "syntax error at line 1 near: "},
        {"timezone", "syntax error at line 1 near: imezone"},
        {"{\"timezone\":\n\"Asia/Bangkok\" x}\nnext", "syntax error at line 2 near: x}"},
    };
    for (const auto& c : cases) {
        UserSettings row;
        row.setTimezone("Asia/Kuching");
        row.fromJson(c.json);
        EXPECT_EQ("Asia/Kuching", row.getTimezone()) << c.json;
    }
    const std::vector<std::string> lines = logLines();
    // One log line per case shows that each failed parse logs exactly one warning.
    ASSERT_EQ(std::size(cases), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string expected = "[W][test] - json parse error: " + cases[i].error;
        EXPECT_EQ(expected,
                  lines[i].substr(lines[i].size() - std::min(lines[i].size(), expected.size())))
            << lines[i];
    }
}

TEST_F(UserSettingsJsonTest, OtherShapesKeepTheZoneSilently) {
    const struct {
        const char* json;
        const char* zone;
    } cases[] = {
        {"{}", "Asia/Kuching"},
        {R"({"zone":"Asia/Bangkok"})", "Asia/Kuching"},
        {R"({"timezone":7})", "Asia/Kuching"},
        {"[]", "Asia/Kuching"},
        {R"("Asia/Bangkok")", "Asia/Kuching"},
        {R"({"timezone":"Europe/Paris"})", "Europe/Paris"},
        {R"({"timezone":"Asia/Bangkok"} trailing)", "Asia/Bangkok"},
    };
    for (const auto& c : cases) {
        UserSettings row;
        row.setTimezone("Asia/Kuching");
        // Valid JSON that lacks a string timezone member leaves the zone alone, an unknown zone
        // name is stored as is, and text after a complete object is ignored.
        row.fromJson(c.json);
        EXPECT_EQ(c.zone, row.getTimezone()) << c.json;
    }
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
