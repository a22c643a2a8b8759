/*
 * Tests that HvTAPIException reports the same label from name() and what() whatever its message,
 * and keeps its class name, message and code when caught as Qmsy::Exception. Also checks that
 * HvTAPIConstants entries with the same text are separate objects that compare equal by content.
 */
#include "client/tamber/api/HvTAPIException.h"

#include <gtest/gtest.h>

#include <string>

#include "client/tamber/api/HvTAPIConstants.h"

namespace {

namespace Constants = Qmsy::API::HvTAPIConstants;

TEST(HvTAPIExceptionTest, LabelIsTheSameWhateverTheMessage) {
    for (const char* message : {"", "schedule read failed"}) {
        const Qmsy::API::HvTAPIException e(message, 0);
        EXPECT_STREQ("Halvern's API Exception", e.name()) << message;
        EXPECT_STREQ("Halvern's API Exception", e.what()) << message;
        EXPECT_EQ(message, e.message());
    }
}

TEST(HvTAPIExceptionTest, CaughtAsTheProgramsExceptionKeepsItsClassMessageAndCode) {
    try {
        throw Qmsy::API::HvTAPIException("list failed", 7);
    } catch (const Qmsy::Exception& e) {
        EXPECT_EQ("Qmsy::API::HvTAPIException", e.className());
        EXPECT_STREQ("Halvern's API Exception", e.what());
        EXPECT_EQ("list failed", e.message());
        EXPECT_EQ(7, e.code());
    }
}

TEST(HvTAPIConstantsTest, EqualTextsAreDistinctObjectsComparedByText) {
    EXPECT_EQ(Constants::ACCESS_ADD_ON, Constants::ACCESS_MOD_ON);
    EXPECT_NE(&Constants::ACCESS_ADD_ON, &Constants::ACCESS_MOD_ON);
    EXPECT_NE(&Constants::PROC_DAY, &Constants::REPEAT_DAILY);
    // The status is built at run time so that equality must come from the text, not from a shared
    // object.
    const std::string replyStatus = std::string("o") + "k";
    EXPECT_EQ(replyStatus, Constants::STATUS_OK);
    EXPECT_TRUE(Constants::ROOT_GROUP_ID.empty());
}

}  // namespace
