// A CGI program's output read as an HTTP reply, and its form for the log.
#pragma once

#include <string>

namespace Qmsy::API::detail {

// What a CGI program's output says: the header lines up to the first empty line, read as a
// web server reads them, and the body after that line.
struct CgiReply {
    // The header lines, each with its line end.
    std::string headers;
    std::string body;
    // Of the one "Status: NNN reason" line; "200" and an empty reason without one.
    std::string statusCode;
    std::string reason;
    // Of the one "Content-Type: ..." line; empty without one.
    std::string contentType;
};

// Splits `output` at its first empty line (a line feed followed by LF or CR LF) and reads the
// status and content type from the header lines before it. A header line counts only when it
// ends in CR LF, and a header found on more than one line counts as absent. False, leaving
// `reply` alone, when no empty line follows a line break.
bool readCgiReply(const std::string& output, CgiReply& reply);

// `reply` for the log line: the header lines with the values of Set-Cookie lines and of the
// session cookie masked, an empty line, and maskedBodyForLog of the body.
std::string maskedForLog(const CgiReply& reply);

// `body` for the log line with the value of every member "rssid" and "STOKEN" masked (a JSON
// body is written again after masking); also the log form of output that readCgiReply refused.
std::string maskedBodyForLog(const std::string& body);

}  // namespace Qmsy::API::detail
