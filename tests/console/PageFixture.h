// Fixture of the page tests: a console install root with an administrator and a user logged
// in and the groupware faked, running one request at a time through the request flow in this
// process, or a table of requests with what each answer must hold.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/console/ConsoleFixture.h"
#include "tests/console/FakeCgiAPIClient.h"

namespace Qmsy::CGI {
class PageController;
}

namespace QmsyTest {

// A request as a browser sends it.
struct PageRequest {
    std::string method = "GET";
    // The query string (read on a GET) and the form body (read on a POST).
    std::string query;
    std::string body;
    // Whose session cookie it carries: the administrator's (groupware user 1) or the user's
    // (groupware user 2).
    bool administrator = true;
    // Sent as HTTP_HOST and SCRIPT_NAME.
    std::string host = "console.test";
    std::string scriptName = "/cgi-bin/hvtm/zezoda.did";
};

// What the console answered, with the two header lines every answer begins with left out.
struct PageAnswer {
    std::string headers;  // the other header lines, each ending in a line feed
    std::string contentType;
    // The value of the header "Location" of a redirect; empty for any other answer.
    std::string location;
    std::string body;

    bool holds(const std::string& text) const { return body.find(text) != std::string::npos; }
};

// One row of a table of requests.
struct PageCase {
    std::string label;
    PageRequest request;
    std::string contentType;  // the answer's exactly
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
};

// The content types of an HTML and a JSON answer.
extern const char* const HTML;
extern const char* const JSON;

class PageTest : public ConsoleTest {
  protected:
    void SetUp() override;

    // Runs the request through the whole request flow: the page code from its parameters,
    // the page table, the session of the chosen user.
    PageAnswer run(const PageRequest& request);
    // Runs `page` for the request as the request flow runs the page the table gives (context,
    // execute, render; a Qmsy::Exception answers the error page), for pages the table does
    // not hold.
    PageAnswer runPage(const std::shared_ptr<Qmsy::CGI::PageController>& page,
                       const PageRequest& request);
    // Runs every case (with `page`, when given, a new one each time, else through the page
    // table) and checks its answer; a failure names the case.
    void expectAnswers(
        const std::vector<PageCase>& cases,
        const std::function<std::shared_ptr<Qmsy::CGI::PageController>()>& page = {});

    // The form token of the chosen user's session (made and saved when it has none), which
    // every POST but the login's carries in "ftoken".
    std::string formToken(bool administrator = false);
    // The account the chosen user's forms are rendered for, which every POST but the login's
    // carries in "account": the user's groupware user number.
    static std::string formAccount(bool administrator = false);
    // Both fields of the chosen user's forms, form-encoded: "ftoken=...&account=...".
    std::string formFields(bool administrator = false);

    FakeGroupware groupware_;
    int32_t adminUsersId_ = 0;
    int32_t userUsersId_ = 0;

  private:
    std::map<std::string, std::string> environmentOf(const PageRequest& request) const;

    std::string adminSession_;
    std::string userSession_;
};

}  // namespace QmsyTest
