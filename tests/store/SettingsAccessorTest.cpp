/*
 * Checks that SettingsAccessor takes its values from the ini file alone. Keys written there come
 * back as text, while absent or blank keys come back empty. Values set through the system service
 * are ignored, and the file is read again on each call.
 */
#include "store/SettingsAccessor.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "tests/store/StoreFixture.h"

using Qmsy::KEY_ADMIN_HISTORY_LIST_PAGE_SHOW_NUM;
using Qmsy::KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM;
using Qmsy::KEY_HISTORY_PAGER_MARGIN;
using Qmsy::KEY_PROXY_PORT;
using Qmsy::KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM;
using Qmsy::SECTION_SETTINGS;

namespace {

class SettingsAccessorTest : public QmsyTest::StoreTest {
  protected:
    // Opening with "w" truncates, so each call replaces the whole file. A failed ASSERT returns
    // from this helper only.
    void writeIni(const std::string& text) {
        std::FILE* file = std::fopen(PathResolver::getPath(PathType::INI_FILE).c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
};

TEST_F(SettingsAccessorTest, ReadsTheIniFileOnly) {
    writeIni("[SETTINGS]\nADMIN_USER_LIST_PAGE_SHOW_NUM=20\nHISTORY_PAGER_MARGIN=\n");
    const SettingsAccessor settings;
    EXPECT_EQ("20", settings.get(SECTION_SETTINGS, KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM));
    EXPECT_EQ("", settings.get(SECTION_SETTINGS, KEY_HISTORY_PAGER_MARGIN));
    EXPECT_EQ("", settings.get(SECTION_SETTINGS, KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM));

    // The file's 20 still wins, and the key missing from the file stays empty instead of taking
    // the 99.
    Qmsy::Service::ServiceManager::getInstance().getSystemService().setValue(
        "SETTINGS.ADMIN_USER_LIST_PAGE_SHOW_NUM", "99");
    Qmsy::Service::ServiceManager::getInstance().getSystemService().setValue(
        "SETTINGS.USER_HISTORY_LIST_PAGE_SHOW_NUM", "99");
    EXPECT_EQ("20", settings.get(SECTION_SETTINGS, KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM));
    EXPECT_EQ("", settings.get(SECTION_SETTINGS, KEY_USER_HISTORY_LIST_PAGE_SHOW_NUM));

    // Read anew on every call.
    writeIni("[SETTINGS]\nADMIN_USER_LIST_PAGE_SHOW_NUM=30\n");
    EXPECT_EQ("30", settings.get(SECTION_SETTINGS, KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM));
}

TEST_F(SettingsAccessorTest, MissingFileGivesEmptyTexts) {
    // Nothing is written here, so every key reads as empty text instead of failing.
    const SettingsAccessor settings;
    for (const char* key : {KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM, KEY_ADMIN_HISTORY_LIST_PAGE_SHOW_NUM,
                            KEY_PROXY_PORT}) {
        EXPECT_EQ("", settings.get(SECTION_SETTINGS, key)) << key;
    }
}

}  // namespace
