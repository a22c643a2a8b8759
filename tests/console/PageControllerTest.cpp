/*
 * Checks how PageController renders a page: it expands the frame revevu_html.tpl around a contents
 * template read from qmsy/page under the install root, and sets a Shift_JIS header. ScriptedPage
 * runs a lambda in assign, so each test decides the contents, and render then produces the header
 * and body the tests search. Error and AdminMenu are checked as real pages. Further tests cover
 * templates that are missing or broken, switching to another install root, and PageGenerator
 * creating its directory.
 */
#include "console/PageController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/PageGenerator.h"
#include "console/PageTable.h"
#include "console/pages/AdminMenu.h"
#include "console/pages/Error.h"
#include "runtime/Exception.h"
#include "store/ServiceManager.h"
#include "tests/console/ConsoleFixture.h"

namespace {

using Qmsy::CGI::PageContents;
using Qmsy::CGI::PageController;
using QmsyTest::sjis;

// A page that fills its contents from what the test gives it.
class ScriptedPage : public PageController {
  public:
    // Every test sets this before render; assign calls it as it is, and calling an empty
    // std::function throws std::bad_function_call.
    std::function<void(PageController&, const std::shared_ptr<PageContents>&)> fill;

    void assign(const std::shared_ptr<PageContents>& contents) override { fill(*this, contents); }
    // Forwards to the base class's helper so a fill lambda can reach it through a ScriptedPage
    // reference.
    void errorView(const std::shared_ptr<PageContents>& contents, const std::string& back,
                   const std::string& other) {
        assignErrorView(contents, back, other);
    }
    void noticeView(const std::shared_ptr<PageContents>& contents, const std::string& notice,
                    const std::string& back) {
        assignNoticeView(contents, notice, back);
    }
};

class PageControllerTest : public QmsyTest::ConsoleTest {
  protected:
    // A page template of the test's own in the install root.
    void writeTemplate(const std::string& name, const std::string& text) {
        // The path is relative to the install root that ConsoleTest provides.
        root_.write("qmsy/page/" + name, text);
    }
};

TEST_F(PageControllerTest, HtmlPageHasHeaderTitleAndCgiName) {
    writeTemplate("revevu_t.tpl", "{{%AUTOESCAPE context=\"HTML\"}}<p id=\"cgi\">{{CGI_NAME}}</p>");
    ScriptedPage page;
    page.fill = [](PageController&, const std::shared_ptr<PageContents>& contents) {
        // The contents already carry the default title when assign runs, before any template is
        // set.
        EXPECT_EQ(sjis("カレンダー同期"), contents->getTitle());
        contents->setTemplate("revevu_t.tpl");
    };
    page.render();
    EXPECT_EQ("Content-Type: text/html; charset=Shift_JIS", page.getHeader());
    EXPECT_NE(std::string::npos,
              page.getBody().find("<title>" + sjis("カレンダー同期") + "</title>"))
        << page.getBody();
    EXPECT_NE(std::string::npos, page.getBody().find("<p id=\"cgi\">zezoda.did</p>"));
}

TEST_F(PageControllerTest, VariablesAreEscapedForHtml) {
    writeTemplate("revevu_t.tpl",
                  "{{%AUTOESCAPE context=\"HTML\"}}<p>{{V}}</p><a href=\"x?{{V}}\">l</a>");
    ScriptedPage page;
    page.fill = [](PageController&, const std::shared_ptr<PageContents>& contents) {
        contents->setTemplate("revevu_t.tpl");
        contents->setTitle("<b>t</b>");
        // Second bytes of MS932 characters (0x5C in "ソ", 0x7C in "ポ") pass unchanged.
        contents->setValue("V", "<script>\"&'" + sjis("ソポ"));
    };
    // Both the title and the value are escaped: < > " & ' become &lt; &gt; &quot; &amp; &#39;.
    page.render();
    const std::string& body = page.getBody();
    EXPECT_EQ(std::string::npos, body.find("<script>\""));
    EXPECT_EQ(std::string::npos, body.find("<b>t</b>"));
    EXPECT_NE(std::string::npos,
              body.find("<p>&lt;script&gt;&quot;&amp;&#39;" + sjis("ソポ") + "</p>"))
        << body;
    EXPECT_NE(std::string::npos, body.find("&lt;b&gt;t&lt;/b&gt;"));
}

TEST_F(PageControllerTest, SectionsShowOnceOrRepeatRows) {
    writeTemplate("revevu_t.tpl",
                  "{{%AUTOESCAPE context=\"HTML\"}}{{#ONCE}}[once]{{/ONCE}}"
                  "{{#ROW}}({{A}}:{{B}}){{/ROW}}{{#HIDDEN}}[not shown]{{/HIDDEN}}");
    ScriptedPage page;
    page.fill = [](PageController&, const std::shared_ptr<PageContents>& contents) {
        contents->setTemplate("revevu_t.tpl");
        // Showing a section twice still shows it once.
        contents->showSection("ONCE");
        contents->showSection("ONCE");
        // Each added row repeats the section once, in order, while a section never shown or filled
        // leaves nothing.
        contents->addSectionRow("ROW", {{"A", "1"}, {"B", "x"}});
        contents->addSectionRow("ROW", {{"A", "2"}, {"B", "y"}});
    };
    page.render();
    EXPECT_NE(std::string::npos, page.getBody().find("[once](1:x)(2:y)")) << page.getBody();
    EXPECT_EQ(std::string::npos, page.getBody().find("[once][once]"));
    EXPECT_EQ(std::string::npos, page.getBody().find("[not shown]"));
}

TEST_F(PageControllerTest, ErrorAndNoticeViewsOfFormPages) {
    ScriptedPage page;
    page.setMessage(sjis("ユーザが指定されていません。"));
    page.fill = [](PageController& self, const std::shared_ptr<PageContents>& contents) {
        // The extra query "&uid=12" is appended to the back link and comes out HTML-escaped as
        // "&amp;uid=12".
        static_cast<ScriptedPage&>(self).errorView(contents, "acs", "&uid=12");
    };
    page.render();
    EXPECT_NE(std::string::npos, page.getBody().find(sjis("ユーザが指定されていません。")));
    EXPECT_NE(std::string::npos, page.getBody().find("zezoda.did?page=acs&amp;uid=12"))
        << page.getBody();
    // The error view switches the contents to revevu_e.tpl, and the log names the template that
    // was output.
    EXPECT_NE(std::string::npos, logText().find("output template: revevu_e.tpl"));

    // The notice view puts its notice in a panel with the "notice" class, and its back link
    // carries no extra query.
    ScriptedPage notice;
    notice.fill = [](PageController& self, const std::shared_ptr<PageContents>& contents) {
        static_cast<ScriptedPage&>(self).noticeView(contents, sjis("更新が完了しました。"), "aul");
    };
    notice.render();
    EXPECT_NE(std::string::npos, notice.getBody().find(sjis("更新が完了しました。")));
    EXPECT_NE(std::string::npos, notice.getBody().find("class=\"panel notice\""));
    EXPECT_NE(std::string::npos, notice.getBody().find("zezoda.did?page=aul\""));
}

TEST_F(PageControllerTest, ErrorPageShowsOnlyTheMessage) {
    Qmsy::CGI::Page::Error page;
    page.setMessage(sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。"));
    page.render();
    EXPECT_EQ("Content-Type: text/html; charset=Shift_JIS", page.getHeader());
    EXPECT_NE(std::string::npos,
              page.getBody().find(
                  sjis("認証に失敗しました。オプションメニュー経由で再度遷移してください。")));
    // Without a way back the body holds no "page=" at all, not even a button back.
    EXPECT_EQ(std::string::npos, page.getBody().find("page="))
        << "no button back: " << page.getBody();
    EXPECT_FALSE(page.isAdminPage());
    const std::string log = logText();
    // render runs assign without execute, as the log shows.
    EXPECT_NE(std::string::npos, log.find("Error::assign()"));
    EXPECT_EQ(std::string::npos, log.find("Error::execute()"));
}

TEST_F(PageControllerTest, ErrorPageOfALoggedInUserLeadsBack) {
    const struct {
        const char* backPage;
        bool throughHistory;
        const char* link;
    } cases[] = {
        {"cs", false, "href=\"zezoda.did?page=cs\" data-back=\"\""},
        {"am", true, "href=\"zezoda.did?page=am\" data-back=\"history\""},
    };
    for (const auto& c : cases) {
        Qmsy::CGI::Page::Error page;
        page.setMessage(sjis("管理者でなければ表示できません。"));
        // Whether the link goes back through the history appears in data-back, as "history" or as
        // empty.
        page.setWayBack(c.backPage, c.throughHistory);
        page.render();
        EXPECT_NE(std::string::npos, page.getBody().find(c.link)) << page.getBody();
        EXPECT_NE(std::string::npos, page.getBody().find(sjis("管理者でなければ表示できません。")));
    }
}

TEST_F(PageControllerTest, AdminMenuLinksTheAdministratorPages) {
    EXPECT_TRUE(Qmsy::CGI::findPage("am")->forAdministrators);
    Qmsy::CGI::Page::AdminMenu page;
    // The menu page is executed before it is rendered, and its links come from revevu_am.tpl.
    page.execute();
    page.render();
    for (const char* code : {"aul", "ahl", "aam"}) {
        EXPECT_NE(std::string::npos,
                  page.getBody().find(std::string("href=\"zezoda.did?page=") + code + "\""))
            << code;
    }
    EXPECT_NE(std::string::npos, logText().find("output template: revevu_am.tpl"));
}

// A page is never answered empty or without its contents: the expansion fails with the
// unexpected-error text and an error line.
TEST_F(PageControllerTest, MissingOrBrokenTemplatesAreLoggedAndThrown) {
    root_.write("qmsy/page/revevu_broken.tpl", "{{#OPEN_SECTION}}never closed");
    // The frame-removal case comes last, because the removed frame is not restored within the
    // loop.
    const struct {
        const char* contents;  // the contents template; nullptr: the frame is removed
        const char* line;
    } cases[] = {
        {"revevu_missing.tpl", "revevu_html.tpl with revevu_missing.tpl"},
        {"revevu_broken.tpl", "revevu_html.tpl with revevu_broken.tpl"},
        {nullptr, "revevu_html.tpl\n"},
    };
    for (const auto& c : cases) {
        if (c.contents == nullptr) {
            std::filesystem::remove(root_.file("qmsy/page/revevu_html.tpl"));
        }
        ScriptedPage page;
        const std::string contents = c.contents == nullptr ? "" : c.contents;
        // contents is captured by value, so the lambda keeps its own copy of the name.
        page.fill = [contents](PageController&, const std::shared_ptr<PageContents>& target) {
            if (!contents.empty()) {
                target->setTemplate(contents);
            }
        };
        try {
            page.render();
            ADD_FAILURE() << c.line << ": rendered " << page.getBody();
        } catch (const Qmsy::Exception& e) {
            EXPECT_EQ(sjis("システムエラーが発生しました。時間を置いて再度お試しください。"),
                      e.message());
        }
        // The logged line names the frame "with" its contents template. When no contents template
        // is set, the frame's name ends the line, which the expected "\n" enforces.
        EXPECT_NE(std::string::npos,
                  logText().find("[E][zezoda.did] - page template cannot be expanded: " +
                                 std::string(c.line)))
            << c.line;
    }
}

// The default root's frame holds "<main>", while the other root's frame does not; this shows that
// the frame is read from the current root.
TEST_F(PageControllerTest, AnotherInstallRootServesItsOwnTemplates) {
    ScriptedPage first;
    first.fill = [](PageController&, const std::shared_ptr<PageContents>&) {};
    first.render();
    EXPECT_NE(std::string::npos, first.getBody().find("<main>"));

    QmsyTest::TempDir other;
    other.write("qmsy/page/revevu_html.tpl", "other frame {{TITLE}}");
    // After setBase, only the new root's frame is used, with {{TITLE}} expanding to the default
    // title.
    Qmsy::Service::ServiceManager::setBase(other.path(), "zezoda.did");
    ScriptedPage second;
    second.fill = [](PageController&, const std::shared_ptr<PageContents>&) {};
    second.render();
    EXPECT_EQ("other frame " + sjis("カレンダー同期"), second.getBody());
}

// Constructing the generator creates qmsy/page again when it is missing.
TEST_F(PageControllerTest, GeneratorCreatesTheTemplateDirectory) {
    std::filesystem::remove_all(root_.file("qmsy/page"));
    Qmsy::CGI::PageGenerator generator;
    EXPECT_TRUE(std::filesystem::is_directory(root_.file("qmsy/page")));
    // The new directory is empty, so output has no frame to expand and throws.
    EXPECT_THROW(generator.output(), Qmsy::Exception) << "no frame there";
}

}  // namespace
