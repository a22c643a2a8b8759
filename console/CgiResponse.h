// The answer of one request: CGI header lines and the body.
#pragma once

#include <ostream>
#include <string>

namespace Qmsy::CGI {

// Header lines grow during the request (a login's cookie, then the page's content type);
// the body is set once, by the page or by the error page.
class CgiResponse {
  public:
    CgiResponse() = default;

    // Appends `line` and a line feed, also for the empty line.
    void addHeader(const std::string& line);
    void setBody(const std::string& body) { body_ = body; }
    const std::string& getHeader() const { return header_; }
    const std::string& getBody() const { return body_; }

    // Writes "Referrer-Policy: no-referrer" and "Cache-Control: no-store" (every answer
    // carries them), the header lines, the empty line that ends them, the body and one line
    // feed, then flushes. Line ends are single line feeds.
    void write(std::ostream& out) const;

  private:
    std::string header_;
    std::string body_;
};

}  // namespace Qmsy::CGI
