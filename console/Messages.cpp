#include "console/Messages.h"

namespace Qmsy::CGI::Message {

// The MS932 bytes as they stand; sizeof keeps any byte the literal holds.
#define QMSY_MESSAGE(name, readable, ms932) const std::string name(ms932, sizeof(ms932) - 1);
#include "console/MessageTexts.inc"
#undef QMSY_MESSAGE

}  // namespace Qmsy::CGI::Message
