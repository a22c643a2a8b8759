// Framing shared by every request to the groupware: request line, headers, session cookie,
// session suffix and the encoding of form values.
#pragma once

#include <Poco/Net/HTTPRequest.h>

#include <string>

namespace Qmsy::API {

// A POST of a URL-encoded form (no Content-Type) to one of the groupware's CGI programs under
// the base path. Subclasses add a constructor passing their program name and their Kind, and
// one body builder, which sets the session cookie (every request but the login), starts the
// body with the command and the session suffix, appends each field through encodeParam and
// finishes with Content-Length. A request serves one call.
class HvTAPIBaseRequest : public Poco::Net::HTTPRequest {
  public:
    // What the groupware does when it carries a request out a second time, which decides
    // whether a request whose answer was lost is sent again (detail::afterSending).
    enum class Kind {
        // The same again: a read, a login, a deletion (what is gone stays gone).
        REPEATABLE,
        // Enters something anew (a schedule added or changed, a memo): the groupware would
        // hold it twice.
        ENTRY,
    };

    // The session cookie's name.
    static const std::string SESSION_COOKIE;

    // POST, HTTP/1.1, URI the base path followed by `cgiName` ("/hvtmr.cgi"), User-Agent,
    // Pragma and Cache-Control "no-cache", keep-alive; of `kind`. The base path is the INI
    // file's SETTINGS BASE_PATH, read afresh here, "/cgi-bin/hvtm" when empty or unreadable.
    // Throws boost::filesystem::filesystem_error when the install tree cannot be made.
    HvTAPIBaseRequest(const std::string& cgiName, Kind kind);
    ~HvTAPIBaseRequest() override;

    // Whether the request enters something (Kind::ENTRY).
    bool isEntry() const { return kind_ == Kind::ENTRY; }

    // The User-Agent of the requests of both groupware clients: USER_AGENT_FORMAT filled with
    // the program version.
    static std::string userAgent();
    // The INI file's SETTINGS BASE_PATH, read afresh; `defaultPath` when empty or unreadable.
    // Throws boost::filesystem::filesystem_error when the install tree cannot be made.
    static std::string basePath(const std::string& defaultPath);

    // The URL encoding of one form value: letters, digits and "-._~" and the printable
    // characters other than % < > { } | \ " ^ ` = & + stay; every other byte becomes "%XX"
    // (upper-case hex), so a space is "%20" and each byte of a UTF-8 character is escaped.
    static std::string encodeParam(const std::string& value);

    // Sets the cookie "hvqSid" to the session id (encoded as encodeParam does, but escaping
    // "+" and "/" and leaving "=" and "&"), keeping the request's other cookies, so that the
    // request carries exactly one Cookie header.
    void setSessionCookie(const std::string& sessionId);

    // "&rssid=" + encoded session id + "&" + encoded token + "=1".
    static std::string sessionSuffix(const std::string& sessionId, const std::string& sessionToken);

    // `body` with every session suffix replaced by the one of the new session, and the cookie
    // set to the new session id. Content-Length follows the new body; a body without a suffix
    // comes back unchanged and leaves Content-Length as it was.
    std::string refreshSession(const std::string& sessionId, const std::string& sessionToken,
                               const std::string& body);

  protected:
    // Appends "&" + name + "=" + the encoded value; the name is written as it stands.
    static void appendParam(std::string& body, const std::string& name, const std::string& value);
    // Sets Content-Length to the body's length in bytes and returns the body.
    std::string finishBody(std::string body);

  private:
    Kind kind_;
};

}  // namespace Qmsy::API
