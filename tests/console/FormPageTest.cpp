/*
 * Checks that one FormPage path gives the input form, the error and notice views and the JSON
 * status. SampleForm chooses its mode from the method and parameters inside runGuarded, and
 * FormPage turns the mode or a thrown message into the answer. Each expectAnswers case gives a
 * method, query and body, the expected answer kind, texts that must appear and texts that must
 * not. Other tests hold the user's lock beforehand to get the locked refusal, or throw a non-Qmsy
 * exception and expect it to pass through untouched.
 */
#include "console/FormPage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/CgiRequest.h"
#include "console/PageOutput.h"
#include "console/UserLockChange.h"
#include "runtime/Exception.h"
#include "store/UserService.h"
#include "tests/console/PageFixture.h"

namespace {

using Qmsy::CGI::FormPage;
using Qmsy::CGI::PageContents;
using QmsyTest::HTML;
using QmsyTest::JSON;
using QmsyTest::PageCase;
using QmsyTest::sjis;

// A form page of the test's own: GET shows the form ("fail" makes the work raise first),
// POST "update" changes the user's row under the user's lock, POST "raise" raises after the
// mode was set.
class SampleForm : public FormPage {
  public:
    explicit SampleForm(int32_t usersId) : FormPage("SampleForm"), usersId_(usersId) {}

    // readAnswerType runs first, so type=json also shapes the error answer. A GET with "fail"
    // throws before any mode is set; a POST with neither "update" nor "raise", or any other
    // method, leaves no mode and so empty contents.
    void execute() override {
        runGuarded([this] {
            readAnswerType();
            if (isGet()) {
                if (!request_->getGetParam("fail").empty()) {
                    throw Qmsy::Exception(sjis("入力が正しくありません。"), 0);
                }
                setMode(MODE_INPUT);
            } else if (isPost() && request_->hasPostParam("update")) {
                // Takes the user's lock with an empty change; a held lock throws, so MODE_COMPLETE
                // is never reached.
                Qmsy::CGI::changeUnderUserLock(usersId_, [] {});
                setMode(MODE_COMPLETE);
            } else if (isPost() && request_->hasPostParam("raise")) {
                // The mode is set before the throw to show the message still wins over it.
                setMode(MODE_COMPLETE);
                throw Qmsy::Exception(sjis("途中で失敗しました。"), 0);
            }
        });
    }

  protected:
    // FIELD holds angle brackets so the HTML autoescape shows as "&lt;value&gt;" in the answer.
    void assignInput(const std::shared_ptr<PageContents>& contents) override {
        contents->setTemplate("revevu_sample.tpl");
        contents->setValue("FIELD", "<value>");
    }
    // backPage and otherParams together make the back link "zezoda.did?page=sample&amp;uid=12",
    // with the ampersand escaped.
    std::string backPage() const override { return "sample"; }
    std::string otherParams() const override { return "&uid=12"; }
    std::string completionNotice() const override { return sjis("更新が完了しました。"); }

  private:
    int32_t usersId_;
};

class FormPageTest : public QmsyTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // The sample template is written under the test root so FormPage finds it by the name
        // assignInput sets.
        root_.write("qmsy/page/revevu_sample.tpl",
                    "{{%AUTOESCAPE context=\"HTML\"}}<form action=\"{{CGI_NAME}}\">"
                    "<input name=\"f\" value=\"{{FIELD}}\"></form>");
    }
    // The users id is copied into the lambda, so each call builds a fresh page without reading the
    // fixture.
    std::function<std::shared_ptr<Qmsy::CGI::PageController>()> sample() const {
        const int32_t usersId = userUsersId_;
        return [usersId] { return std::make_shared<SampleForm>(usersId); };
    }
    std::string lockPath() const { return Qmsy::Service::UserService::getLockPath(userUsersId_); }
};

TEST_F(FormPageTest, OnePathForTheFormTheViewsAndTheJsonStatus) {
    const std::string back = "zezoda.did?page=sample&amp;uid=12";
    const std::string failure = sjis("入力が正しくありません。");
    const std::string midway = sjis("途中で失敗しました。");
    const std::string done = sjis("更新が完了しました。");
    // Only lowercase "json" picks JSON; "JSON" falls back to HTML.
    expectAnswers(
        {
            {"form",
             {"GET", "", ""},
             HTML,
             {"<form action=\"zezoda.did\">", "value=\"&lt;value&gt;\""},
             {"page=sample"}},
            {"form as JSON", {"GET", "type=json", ""}, JSON, {"{\"status\":\"success\"}"}, {}},
            {"type in capitals is HTML", {"GET", "type=JSON", ""}, HTML, {"<form"}, {}},
            {"error view",
             {"GET", "fail=1", ""},
             HTML,
             {failure, "class=\"panel error\"", back},
             {"<form"}},
            {"error as JSON",
             {"GET", "fail=1&type=json", ""},
             JSON,
             {"{\"status\":\"error\",\"message\":\"" + failure + "\"}"},
             {}},
            {"notice view",
             {"POST", "", "update=1"},
             HTML,
             {done, "class=\"panel notice\"", back},
             {"<form"}},
            {"notice as JSON",
             {"POST", "", "update=1&type=json"},
             JSON,
             {"{\"status\":\"success\"}"},
             {}},
            {"a message wins over the mode",
             {"POST", "", "raise=1"},
             HTML,
             {midway, "class=\"panel error\""},
             {done}},
            {"no action: empty contents",
             {"POST", "", "other=1"},
             HTML,
             {"<main>\n\n</main>"},
             {"<form", "class=\"panel"}},
            {"other method", {"HEAD", "", ""}, HTML, {"<main>\n\n</main>"}, {"class=\"panel"}},
        },
        sample());
    // Each assign step is logged, and an error line carries the message text itself.
    const std::string log = logText();
    for (const char* line :
         {"SampleForm::assign()", "SampleForm::assignInput()", "SampleForm::assignError()",
          "SampleForm::assignComplete()", "error: "}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
    EXPECT_NE(std::string::npos, log.find("error: " + failure));
}

TEST_F(FormPageTest, ChangeOfABusyUserAnswersTheLockedText) {
    // A directory already under the user's lock path makes changeUnderUserLock refuse the change.
    std::filesystem::create_directories(lockPath() + "/B");
    const std::string locked = sjis("ユーザがロックされているため更新できません。");
    expectAnswers({{"busy user",
                    {"POST", "", "update=1"},
                    HTML,
                    {locked, "class=\"panel error\""},
                    {sjis("更新が完了しました。")}},
                   {"busy user as JSON",
                    {"POST", "", "update=1&type=json"},
                    JSON,
                    {"{\"status\":\"error\",\"message\":\"" + locked + "\"}"},
                    {}}},
                  sample());
    // The refused change must not remove the directory it found.
    EXPECT_TRUE(std::filesystem::is_directory(lockPath() + "/B")) << "the holder's lock stays";
}

// A non-Qmsy exception leaves runGuarded unchanged, with no message and the mode still MODE_NONE.
TEST_F(FormPageTest, ExceptionsOfOtherKindsPass) {
    class Broken : public FormPage {
      public:
        Broken() : FormPage("Broken") {}
        void execute() override {
            runGuarded([] { throw std::runtime_error("disk full"); });
        }

      protected:
        void assignInput(const std::shared_ptr<PageContents>&) override {}
        std::string backPage() const override { return "x"; }
        std::string completionNotice() const override { return ""; }
    };
    Broken page;
    EXPECT_THROW(page.execute(), std::runtime_error);
    EXPECT_FALSE(page.hasMessage());
    EXPECT_EQ(Qmsy::CGI::PageController::MODE_NONE, page.getMode());
}

}  // namespace
