// Value classes: the factory, offsets, integers, lists, dates, texts that must not break lines,
// deep copies.
#include "ical/CICalendarValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarDummyValue.h"
#include "ical/CICalendarIntegerValue.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarRecurrenceValue.h"
#include "ical/CICalendarTextValue.h"
#include "ical/CICalendarURIValue.h"
#include "ical/CICalendarUTCOffsetValue.h"
#include "tests/ical/RecurrenceTestSupport.h"

namespace {

using iCal::CICalendarDateTimeValue;
using iCal::CICalendarDummyValue;
using iCal::CICalendarIntegerValue;
using iCal::CICalendarMultiValue;
using iCal::CICalendarRecurrenceValue;
using iCal::CICalendarUTCOffsetValue;
using iCal::CICalendarValue;

// Makes the default value for the code and parses text into it; even unknown codes such as -1 and
// 99 give a value, so the result can be dereferenced for every code used here.
std::unique_ptr<CICalendarValue> read(int type, const std::string& text) {
    std::unique_ptr<CICalendarValue> value = CICalendarValue::createForType(type);
    value->parse(text);
    return value;
}

TEST(CICalendarValueTest, FactoryMakesTheDefaultOfEachCode) {
    struct Case {
        int code;
        int reported;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, 1, ""},
        {2, 2, ""},
        {3, 4, "19700101T000000"},  // DATE-TIME until a date is read into it
        {4, 4, "19700101T000000"},
        {5, 5, "P"},
        {6, 6, ""},
        {7, 7, ""},
        {8, 8, "0"},
        {9, 9, "19700101T000000/19700101T000000"},
        {10, 10, "FREQ=YEARLY"},
        {11, 11, ""},
        {12, 12, ""},
        {13, 13, ""},
        {14, 14, "+0000"},
        {15, 15, ""},
        {-1, -1, ""},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CICalendarValue> value = CICalendarValue::createForType(c.code);
        EXPECT_EQ(c.reported, value->getType()) << c.code;
        EXPECT_EQ(c.text, value->getText()) << c.code;
        // Dummies are expected for codes below 2, for 6, 7 and 12, and for codes above 14; each of
        // these writes an empty text by default.
        const bool dummy = dynamic_cast<CICalendarDummyValue*>(value.get()) != nullptr;
        EXPECT_EQ(
            c.code < 2 || c.code == 6 || c.code == 7 || c.code == 12 || c.code > 14 || c.code < 0,
            dummy)
            << c.code;
        // No code yields a list; the list tests construct CICalendarMultiValue directly.
        EXPECT_EQ(nullptr, dynamic_cast<CICalendarMultiValue*>(value.get())) << c.code;
    }
}

TEST(CICalendarValueTest, UtcOffsetReadsAndWrites) {
    struct Case {
        const char* text;
        int32_t seconds;
        const char* written;
    };
    const Case cases[] = {
        {"-0500", -18000, "-0500"}, {"+053045", 19845, "+053045"}, {"+0900", 32400, "+0900"},
        {"0500", 0, "+0000"},       {"+05:00", 0, "+0000"},        {"x0100", -3600, "-0100"},
        {"-0000", 0, "+0000"},      {"+1a00", 3600, "+0100"},      {"", 0, "+0000"},
        {"+0430", 16200, "+0430"},  {"-000059", -59, "-000059"},
    };
    // 19845 is 5 h 30 min 45 s, and seconds are written only when present. Four digits without a
    // sign, or a colon, read as zero, while x0100 reads as minus one hour and -0000 is written
    // +0000.
    for (const Case& c : cases) {
        const std::unique_ptr<CICalendarValue> value = read(CICalendarValue::UTC_OFFSET, c.text);
        EXPECT_EQ(c.seconds, dynamic_cast<CICalendarUTCOffsetValue&>(*value).offsetSeconds)
            << c.text;
        EXPECT_EQ(c.written, value->getText()) << c.text;
    }
    const struct {
        int32_t seconds;
        const char* written;
    } writes[] = {{32400, "+0900"}, {-16200, "-0430"}, {3723, "+010203"},
                  {-59, "-000059"}, {0, "+0000"},      {INT32_MIN, "-5965231408"}};
    // Writing splits the seconds into hours, minutes and seconds with no cap on the hours: 3723 s
    // is 1 h 2 min 3 s, so +010203, and INT32_MIN, -2147483648 s, is 596523 h 14 min 8 s.
    for (const auto& w : writes) {
        EXPECT_EQ(w.written, CICalendarUTCOffsetValue(w.seconds).getText()) << w.seconds;
    }
}

TEST(CICalendarValueTest, IntegerReadsLikeADecimalNumber) {
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {{"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"  -42", -42},
                 {"+7", 7},
                 {"--5", 0},
                 {"2147483647", INT_MAX},
                 {"99999999999", INT_MAX},
                 {"-2147483648", INT_MIN},
                 {"-99999999999999999999", INT_MIN}};
    // Reading skips leading spaces, takes one sign, stops at the first non-digit and clamps to the
    // int32 range, so 99999999999 gives INT_MAX; --5 and text with no digits give 0. In each case
    // the written text is the decimal of the stored number.
    for (const auto& c : cases) {
        const std::unique_ptr<CICalendarValue> value = read(CICalendarValue::INTEGER, c.text);
        EXPECT_EQ(c.number, dynamic_cast<CICalendarIntegerValue&>(*value).number) << c.text;
        EXPECT_EQ(std::to_string(c.number), value->getText()) << c.text;
    }
}

TEST(CICalendarValueTest, ListsSplitAtCommasAndTextOnlyAtUnescapedOnes) {
    struct Case {
        int type;
        const char* text;
        std::vector<std::string> elements;  // each element's written text
        const char* written;
    };
    const Case cases[] = {
        {CICalendarValue::DATE_TIME,
         "20240101T090000Z,20240102T090000Z",
         {"20240101T090000Z", "20240102T090000Z"},
         "20240101T090000Z,20240102T090000Z"},
        {CICalendarValue::TEXT, "a\\,b", {"a\\,b"}, "a\\,b"},
        {CICalendarValue::TEXT, "a\\\\,b", {"a\\\\", "b"}, "a\\\\,b"},
        {CICalendarValue::TEXT, "a,b,c", {"a", "b", "c"}, "a,b,c"},
        {CICalendarValue::TEXT, "a\\", {"a"}, "a"},  // a trailing backslash is dropped
        {CICalendarValue::URI, "a\\,b", {"a\\", "b"}, "a\\,b"},
        {CICalendarValue::TEXT, "", {""}, ""},
        {CICalendarValue::TEXT, "x,", {"x", ""}, "x,"},
        {CICalendarValue::DATE,
         ",",
         {"19700101T000000", "19700101T000000"},
         "19700101T000000,19700101T000000"},
    };
    // TEXT splits only at commas not escaped: in a\\,b the backslash is itself escaped, so the
    // comma splits. URI splits at every comma. Empty text gives one empty element, a trailing
    // comma an empty last one, and a lone comma in a DATE list two default date-times.
    for (const Case& c : cases) {
        CICalendarMultiValue list(c.type);
        list.parse(c.text);
        std::vector<std::string> elements;
        for (const auto& element : list.getElements()) {
            elements.push_back(element->getText());
        }
        EXPECT_EQ(c.elements, elements) << c.text;
        EXPECT_EQ(c.written, list.getText()) << c.text;
        // The list reports its element type, not a code of its own.
        EXPECT_EQ(c.type, list.getType()) << c.text;
    }
    // Reading appends to what the list holds.
    CICalendarMultiValue list(CICalendarValue::INTEGER);
    // A second parse appends to the elements; clear empties them but keeps the type.
    list.parse("1,2");
    list.parse("3");
    EXPECT_EQ("1,2,3", list.getText());
    list.clear();
    EXPECT_EQ("", list.getText());
    EXPECT_EQ(CICalendarValue::INTEGER, list.getType());
}

TEST(CICalendarValueTest, DateValueReportsItsKind) {
    std::unique_ptr<CICalendarValue> value = CICalendarValue::createForType(CICalendarValue::DATE);
    // A date value reports DATE_TIME until a date-only text is parsed; from then on its kind
    // follows the last text that parsed.
    EXPECT_EQ(CICalendarValue::DATE_TIME, value->getType());
    value->parse("20240105");
    EXPECT_EQ(CICalendarValue::DATE, value->getType());
    EXPECT_EQ("20240105", value->getText());
    value->parse("20240105T101500");
    EXPECT_EQ(CICalendarValue::DATE_TIME, value->getType());
    value->parse("2024");  // too short: nothing changes
    EXPECT_EQ("20240105T101500", value->getText());
    // A trailing Z marks the time as UTC.
    value->parse("20240105T101500Z");
    EXPECT_TRUE(dynamic_cast<CICalendarDateTimeValue&>(*value).dateTime.timezone.utc);
}

TEST(CICalendarValueTest, TextsKeepTheirBytesButNeverBreakTheLine) {
    struct Case {
        int type;
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {12, "17:20:10 \xc3\xa4", "17:20:10 \xc3\xa4"},  // a dummy writes what it read
        {CICalendarValue::URI, "http://x\r\nX-INJECTED:1", "http://xX-INJECTED:1"},
        {CICalendarValue::CAL_ADDRESS, "mailto:a\x01@b\x7f", "mailto:a@b"},
        {CICalendarValue::BINARY, "QUJD\nRA==\t", "QUJDRA==\t"},
    };
    // Code 12 is a dummy and writes the bytes it read. The others keep the printable bytes but
    // drop CR, LF, and other control characters, with the tab kept in BINARY, so a value cannot
    // start a new property line.
    for (const Case& c : cases) {
        EXPECT_EQ(c.written, read(c.type, c.text)->getText()) << c.text;
    }
    // Text escapes CR and LF as \r and \n, and ';', ',' and backslash with a backslash; ':' stays
    // as it is.
    EXPECT_EQ("a\\r\\nb\\;c\\,d\\\\e:f", iCal::CICalendarTextValue("a\r\nb;c,d\\e:f").getText());
    // The NUL inside the three-byte string is left out of the written text.
    EXPECT_EQ("xy", read(99, std::string("x\0y", 3))->getText());
    // A dummy keeps the code it was made for after parsing.
    EXPECT_EQ(12, read(12, "172010")->getType());
    // Parsing text undoes the escapes: \n becomes a newline, and \, and \; their characters.
    const std::unique_ptr<CICalendarValue> text = read(CICalendarValue::TEXT, "a\\nb\\,c\\;d");
    EXPECT_EQ("a\nb,c;d", dynamic_cast<iCal::CICalendarTextValue&>(*text).text);
    // An invalid rule is written as read, less its control characters.
    EXPECT_EQ("GARBAGE;X=1", read(CICalendarValue::RECUR, "GARBAGE;X=1\r\n")->getText());
}

TEST(CICalendarValueTest, ClonesAreDeep) {
    auto source = std::make_unique<CICalendarMultiValue>(CICalendarValue::DATE_TIME);
    source->parse("20240101T090000Z,20240102");
    std::unique_ptr<CICalendarValue> copy = source->clone();
    // The source element is changed and the source freed after the clone, so the copy's text can
    // come only from its own elements.
    dynamic_cast<CICalendarDateTimeValue&>(*source->getElements()[0]).dateTime.year = 1999;
    source.reset();
    EXPECT_EQ("20240101T090000Z,20240102", copy->getText());

    CICalendarMultiValue assigned(CICalendarValue::TEXT);
    assigned.parse("x");
    // assign takes the other list's type as well as its elements; assigning a list to itself
    // leaves it as it was.
    assigned.assign(dynamic_cast<CICalendarMultiValue&>(*copy));
    EXPECT_EQ(CICalendarValue::DATE_TIME, assigned.getType());
    EXPECT_EQ("20240101T090000Z,20240102", assigned.getText());
    assigned.assign(assigned);
    EXPECT_EQ("20240101T090000Z,20240102", assigned.getText());

    // A rule is cloned with its instance cache.
    CICalendarRecurrenceValue rule;
    rule.parse("FREQ=DAILY;COUNT=3");
    std::vector<iCal::CICalendarDateTime> items;
    // Expanding fills the rule's instance cache with the three instances of COUNT=3, which the
    // clone must carry.
    rule.recurrence.expand(QmsyTest::at("20240101T090000"), QmsyTest::range("20240101", "20240201"),
                           items);
    const std::unique_ptr<CICalendarValue> ruleCopy = rule.clone();
    const auto& copied = dynamic_cast<CICalendarRecurrenceValue&>(*ruleCopy).recurrence;
    EXPECT_TRUE(copied.isCacheValid());
    EXPECT_EQ(3u, copied.getCachedInstances().size());
    EXPECT_EQ("FREQ=DAILY;COUNT=3", ruleCopy->getText());
}

}  // namespace
