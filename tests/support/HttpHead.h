// Reading the head of an HTTP message that a test's own server received.
#pragma once

#include <string>

namespace QmsyTest {

// The value of the field `name` (matched without regard to case, given without its colon) in
// `head`, the message's lines up to but without the empty line, the first line being the request
// or status line: its text after the colon and the blanks that follow it; empty when the head has
// no such field.
std::string headField(const std::string& head, const std::string& name);

}  // namespace QmsyTest
