// Header lines, the program's name and the JSON status answer shared by the pages.
#pragma once

#include <string>

namespace Qmsy::CGI {

// The program's file name, "zezoda.did": process name, log tag and CGI_NAME of the pages.
inline constexpr char CGI_NAME[] = "zezoda.did";

// "Content-Type: text/html; charset=Shift_JIS".
std::string htmlContentType();
// "Content-Type: application/json; charset=Shift-JIS".
std::string jsonContentType();
// The header lines of the answer "303 See Other" to `location` (the program's name and a
// query, resolved by the browser against the request's address), without a line feed at the
// end; such an answer has an empty body.
std::string redirectHeader(const std::string& location);
// {"status":"success"} for the empty message, else jsonError of it.
std::string jsonStatus(const std::string& message);
// {"status":"error","message":"..."} with the message as jsonString writes it.
std::string jsonError(const std::string& message);
// The MS932 `text` as a JSON string, quotes included: escaped character by character in its
// Unicode form (escapeJsonText) and converted back to MS932, so no byte of a two-byte
// character is ever taken for a quote or a backslash. For the members of a page's JSON answer.
std::string jsonString(const std::string& text);
// {"status":"success"}.
std::string jsonSuccess();
// The program's file name.
std::string getCgiName();

}  // namespace Qmsy::CGI
