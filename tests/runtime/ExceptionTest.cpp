/*
 * Checks the exception classes: what() and name() give a fixed label per class, message() the
 * given text, code() the given number (0 when none), and className() the qualified type. Each
 * answer follows the most derived class even when caught through a base reference or
 * std::exception, and a copy keeps the message and the code.
 */
#include "runtime/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExceptionTest, WhatGivesTheLabelNotTheMessage) {
    const Qmsy::OAuthException e("token refused", 401);
    EXPECT_STREQ("OAuth Exception", e.what());
    EXPECT_EQ("token refused", e.message());
    EXPECT_EQ(401, e.code());
}

TEST(ExceptionTest, LabelSurvivesCatchingByBase) {
    try {
        // Caught by base reference, the label and type are still those of the derived class
        // thrown.
        throw Qmsy::QmsyException("busy");
    } catch (const Qmsy::Exception& e) {
        EXPECT_STREQ("QmsyException", e.what());
        EXPECT_STREQ("QmsyException", e.name());
        EXPECT_EQ("busy", e.message());
        EXPECT_EQ(0, e.code());
    }
    try {
        throw Qmsy::OAuthException("x");
    } catch (const std::exception& e) {
        EXPECT_STREQ("OAuth Exception", e.what());
    }
}

TEST(ExceptionTest, ClassNameNamesTheMostDerivedClass) {
    const Qmsy::Exception base("a");
    const Qmsy::QmsyException qmsy("b");
    const Qmsy::OAuthException oauth("c");
    const struct {
        const Qmsy::Exception& object;
        const char* label;
        const char* type;
    } cases[] = {
        {base, "Exception", "Qmsy::Exception"},
        {qmsy, "QmsyException", "Qmsy::QmsyException"},
        {oauth, "OAuth Exception", "Qmsy::OAuthException"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type, c.object.className()) << c.label;
        // The label differs from the qualified class name, so the two cannot be confused.
        EXPECT_NE(std::string(c.label), c.object.className());
        EXPECT_STREQ(c.label, c.object.name());
    }
}

TEST(ExceptionTest, CopiesKeepMessageAndCode) {
    const Qmsy::OAuthException original("Unauthorized", 401);
    // Copy construction has to carry message and code over.
    const Qmsy::OAuthException copy =
        original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ("Unauthorized", copy.message());
    EXPECT_EQ(401, copy.code());
}

}  // namespace
