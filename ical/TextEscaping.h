// Escaping and unescaping of iCalendar TEXT values.
#pragma once

#include <ostream>
#include <string>

namespace iCal {

// Writes `text` with CR as "\r", LF as "\n", and ';', ',' and '\\' each preceded
// by a backslash; every other byte, ':' and '"' included, as it is.
void writeEscapedText(std::ostream& os, const std::string& text);

// The inverse: "\," ",", "\;" ";", "\\" one backslash, "\n" and "\N" LF, "\r"
// CR; before any other byte only the backslash is dropped, and a trailing
// backslash is dropped. unescapeText of writeEscapedText's output is the text.
std::string unescapeText(const std::string& text);

}  // namespace iCal
