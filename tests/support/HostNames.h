// Names of this machine for the tests of certificate names.
#pragma once

#include <string>

namespace QmsyTest {

// This machine's host name when it resolves to 127.0.0.1 and is not "localhost", else
// empty: a name that reaches a loopback server without being one of the names its test
// certificate holds.
std::string otherLoopbackName();

}  // namespace QmsyTest
