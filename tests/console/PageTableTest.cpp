/*
 * Checks the console's page table against the request flow and the installed templates. Each row's
 * code is requested through PageTest::run with both seeded sessions, and the refusal message must
 * appear exactly when a non-administrator asks for an administrators' page, while codes outside
 * the table must get the no-content message. The second test reads the template files under the
 * install root and looks for the {{...}} markers the frame and the shared views must carry.
 */
#include "console/PageTable.h"

#include <gtest/gtest.h>

#include <set>

#include "console/Templates.h"
#include "tests/console/PageFixture.h"

namespace {

using Qmsy::CGI::PageEntry;
using Qmsy::CGI::pageTable;
using QmsyTest::HTML;
using QmsyTest::PageRequest;
using QmsyTest::sjis;

class PageTableTest : public QmsyTest::PageTest {};

// Every row: its code stands once; a user who is not an administrator is refused exactly the
// administrators' pages, without the page being built; an administrator reaches every page.
TEST_F(PageTableTest, EveryRowIsRefusedOrServedByItsFlag) {
    // Converted with sjis because answers hold the Shift_JIS bytes the console prints.
    const std::string notAdmin = sjis("管理者でなければ表示できません。");
    const std::string noContent = sjis("表示できるコンテンツがありません。");
    std::set<std::string> codes;
    for (const PageEntry& entry : pageTable()) {
        // insert returns false in second when the code is already in the set, which marks a
        // duplicate row.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code << " stands twice";
        EXPECT_NE(nullptr, entry.create()) << entry.code;
        const std::string query = std::string("page=") + entry.code;
        for (const bool administrator : {true, false}) {
            // The fields are method, query, body and administrator in that order; host and
            // scriptName keep their defaults.
            const QmsyTest::PageAnswer answer = run(PageRequest{"GET", query, "", administrator});
            const bool refused = answer.holds(notAdmin);
            EXPECT_EQ(!administrator && entry.forAdministrators, refused)
                << entry.code << (administrator ? " for an administrator" : " for a user");
            // No row may fall through to the no-content answer, for either session.
            EXPECT_FALSE(answer.holds(noContent)) << entry.code;
        }
        // findPage must return the table's own row, so addresses are compared, not contents.
        EXPECT_EQ(&entry, Qmsy::CGI::findPage(entry.code));
    }
    // Codes not in the table, one with a trailing space among them, must find no row and be
    // answered with the no-content message.
    for (const char* unknown : {"AM", "am ", "xyz", "login2"}) {
        EXPECT_EQ(nullptr, Qmsy::CGI::findPage(unknown)) << unknown;
        EXPECT_TRUE(
            run(PageRequest{"GET", std::string("page=") + unknown, "", true}).holds(noContent))
            << unknown;
    }
}

// Every template the console names is installed, and the shared ones carry their markers.
TEST_F(PageTableTest, TheNamedTemplatesAreInstalledWithTheirMarkers) {
    for (const char* name : Qmsy::CGI::Template::ALL) {
        EXPECT_FALSE(QmsyTest::TempDir::read(root_.file(std::string("qmsy/page/") + name)).empty())
            << name;
    }
    namespace Marker = Qmsy::CGI::Marker;
    const std::string frame =
        QmsyTest::TempDir::read(root_.file(std::string("qmsy/page/") + Qmsy::CGI::Template::FRAME));
    EXPECT_NE(std::string::npos, frame.find(std::string("{{") + Marker::TITLE + "}}"));
    EXPECT_NE(std::string::npos, frame.find(std::string("{{>") + Marker::CONTENTS + "}}"));
    // Both the error and the notice view must carry the message, back-page, parameter and CGI-name
    // markers and open the button section.
    for (const char* view : {Qmsy::CGI::Template::ERROR_VIEW, Qmsy::CGI::Template::NOTICE_VIEW}) {
        const std::string text =
            QmsyTest::TempDir::read(root_.file(std::string("qmsy/page/") + view));
        for (const char* marker :
             {Marker::MESSAGE, Marker::BACK_PAGE, Marker::OTHER_PARAMS, Marker::CGI_NAME}) {
            EXPECT_NE(std::string::npos, text.find(std::string("{{") + marker + "}}"))
                << view << " " << marker;
        }
        EXPECT_NE(std::string::npos, text.find(std::string("{{#") + Marker::BUTTON_SECTION + "}}"))
            << view;
    }
}

}  // namespace
