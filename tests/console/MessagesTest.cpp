// The console's texts are written as MS932 bytes beside their readable text: each one must be
// that text converted.
#include "console/Messages.h"

#include <gtest/gtest.h>

#include "runtime/Ms932.h"

namespace {

struct Text {
    const char* name;
    const std::string& bytes;
    const char* readable;
};

#define QMSY_MESSAGE(name, readable, ms932) {#name, Qmsy::CGI::Message::name, readable},
const Text TEXTS[] = {
#include "console/MessageTexts.inc"
};
#undef QMSY_MESSAGE

TEST(MessagesTest, EveryTextIsItsReadableTextInMs932) {
    for (const Text& text : TEXTS) {
        EXPECT_EQ(Qmsy::toMs932(text.readable), text.bytes) << text.name;
        EXPECT_EQ(text.readable, Qmsy::fromMs932(text.bytes)) << text.name;
    }
}

}  // namespace
