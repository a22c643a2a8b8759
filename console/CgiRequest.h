// The parsed CGI request: method, query and form parameters, cookies.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <string>

namespace Qmsy::CGI {

// One request as the web server hands it over: the environment and the body on standard
// input. Names and values are byte strings exactly as decoded (the pages post Shift_JIS);
// no character set is converted. A POST's query string and a GET's body are never read.
class CgiRequest {
  public:
    // Ordered by the byte order of the names.
    using Params = std::map<std::string, std::string>;

    // The largest body that is read, in bytes; a longer one is refused.
    static constexpr int32_t MAX_BODY_LENGTH = 1024 * 1024;
    // Pieces without "=" logged one by one per request (each cut to Logger::MAX_VALUE_LENGTH);
    // beyond them one line gives their count.
    static constexpr int32_t MAX_LOGGED_IGNORED_PIECES = 3;

    CgiRequest() = default;

    // Fills the request from REQUEST_METHOD, QUERY_STRING, CONTENT_LENGTH, HTTP_COOKIE and
    // HTTPS, reading a POST body from `body`. A CONTENT_LENGTH above MAX_BODY_LENGTH reads
    // nothing and marks the body as refused. Never throws for any input. Pieces without "="
    // are skipped and logged, at most MAX_LOGGED_IGNORED_PIECES of them.
    void parse(std::istream& body);
    // As above, from standard input.
    void parse();

    // The method is exactly "GET", exactly "POST".
    bool isGet() const;
    bool isPost() const;
    const std::string& getMethod() const { return method_; }
    // True when the web server reports the request as received over TLS.
    bool isHttps() const { return https_; }
    // True when the "type" parameter of the request's method (the query of a GET, the form
    // of a POST) is exactly "json": the answer, an error's too, is then JSON.
    bool asksForJson() const;
    // True when CONTENT_LENGTH announced a body larger than MAX_BODY_LENGTH.
    bool isBodyTooLarge() const { return bodyTooLarge_; }

    // The value under exactly that name; the empty text when the name is absent.
    std::string getGetParam(const std::string& name) const;
    std::string getPostParam(const std::string& name) const;
    std::string getCookie(const std::string& name) const;
    // Whether the name is present (also with an empty value).
    bool hasGetParam(const std::string& name) const;
    bool hasPostParam(const std::string& name) const;
    bool hasCookie(const std::string& name) const;
    Params getPostParams() const { return postParams_; }
    // Whether the form of a POST gave `name` (as decoded) more than once; its value is then the
    // last one given.
    bool isRepeatedPostParam(const std::string& name) const;

    // Form decoding: "+" is a space, "%" and two hexadecimal digits the byte of that value;
    // "%" before two characters that are not both such digits is dropped, "%" before fewer
    // than two characters kept. A "%00" gives a NUL byte.
    static std::string urlDecode(const std::string& text);
    // The variable's value; the empty text when it is not set.
    static std::string getEnv(const std::string& name);
    // CONTENT_LENGTH read as strtol does (white space, a sign, digits up to the first other
    // character; 0 without digits), clamped to the 32-bit signed range.
    static int32_t parseContentLength(const std::string& text);

  private:
    void parseQuery(const std::string& query);
    void parseBody(std::istream& body);
    void parseCookies(const std::string& header);
    // Stores every "name=value" piece of `text` into `table` (decoded, and trimmed of blanks
    // when `trimming`), the last occurrence of a name winning, and each name given again into
    // `repeated` when there is one; counts the pieces without "=" and logs the first
    // MAX_LOGGED_IGNORED_PIECES of the request.
    void storePairs(const std::string& text, char separator, bool trimming, Params& table,
                    std::set<std::string>* repeated = nullptr);

    std::string method_;
    Params getParams_;
    Params postParams_;
    std::set<std::string> repeatedPostNames_;
    Params cookies_;
    bool https_ = false;
    bool bodyTooLarge_ = false;
    int32_t ignoredPieces_ = 0;
};

}  // namespace Qmsy::CGI
