// Content lines: reading, typing and writing byte for byte, parameters, folding, typed setters.
#include "ical/CICalendarProperty.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendarDateTimeValue.h"
#include "ical/CICalendarIntegerValue.h"
#include "ical/CICalendarMultiValue.h"
#include "ical/CICalendarPlainTextValue.h"
#include "ical/CICalendarRecurrence.h"
#include "tests/ical/ComponentTestSupport.h"
#include "tests/ical/RecurrenceTestSupport.h"

namespace {

using iCal::CICalendarAttribute;
using iCal::CICalendarDateTime;
using iCal::CICalendarProperty;
using iCal::CICalendarValue;
using QmsyTest::at;
using QmsyTest::property;
using QmsyTest::written;

// Each case checks the value type chosen at parse time, the exact written form, and that the
// written form reads back to itself.
TEST(CICalendarPropertyTest, ReadsAndWritesContentLines) {
    struct Case {
        const char* line;
        const char* written;  // without its CR LF
        int type;
    };
    // VALUE is dropped when written if it equals the name's default type or the name has no
    // default. It is added when the value forces another type, as for a DTSTART without a time. An
    // empty DTSTART writes the epoch, and an unknown VALUE falls back to the default. Lowercase
    // names are not looked up and stay TEXT. Parameters are sorted by name, keeping duplicates in
    // order. Leading spaces and leading zeros go.
    const Case cases[] = {
        {"DTSTART;TZID=Asia/Tokyo:20240101T090000", "DTSTART;TZID=Asia/Tokyo:20240101T090000",
         CICalendarValue::DATE_TIME},
        {"DTSTART;VALUE=DATE:20240101", "DTSTART;VALUE=DATE:20240101", CICalendarValue::DATE},
        {"DTSTART:20240101", "DTSTART;VALUE=DATE:20240101", CICalendarValue::DATE},
        {"DTSTART;VALUE=DATE-TIME:20240101T090000Z", "DTSTART:20240101T090000Z",
         CICalendarValue::DATE_TIME},
        {"DTSTART:", "DTSTART:19700101T000000", CICalendarValue::DATE_TIME},
        {"X-CUSTOM;VALUE=INTEGER:5", "X-CUSTOM:5", CICalendarValue::INTEGER},
        {"SUMMARY;VALUE=X-THING:abc", "SUMMARY:abc", CICalendarValue::TEXT},
        {"dtstart:20240101", "dtstart:20240101", CICalendarValue::TEXT},
        {"CATEGORIES:a,b,c", "CATEGORIES:a,b,c", CICalendarValue::TEXT},
        {"CATEGORIES:a\\,b", "CATEGORIES:a\\,b", CICalendarValue::TEXT},
        {"EXDATE;VALUE=DATE:20240101,20240102", "EXDATE;VALUE=DATE:20240101,20240102",
         CICalendarValue::DATE},
        {"RDATE;VALUE=PERIOD:20240101T090000Z/PT1H", "RDATE;VALUE=PERIOD:20240101T090000Z/PT1H",
         CICalendarValue::PERIOD},
        {"ATTENDEE;CN=\"Doe, John\";ROLE=CHAIR:mailto:john@example.com",
         "ATTENDEE;CN=\"Doe, John\";ROLE=CHAIR:mailto:john@example.com",
         CICalendarValue::CAL_ADDRESS},
        {"X-P;A=\"a:1\",\"b:2\":v", "X-P;A=\"a:1\",\"b:2\":v", CICalendarValue::TEXT},
        {"X-P;A=b,c;B=d:v:w", "X-P;A=b,c;B=d:v:w", CICalendarValue::TEXT},
        {"X;B=1;A=2;B=3:v", "X;A=2;B=1;B=3:v", CICalendarValue::TEXT},
        {"  SUMMARY:  x", "SUMMARY:  x", CICalendarValue::TEXT},
        {"DESCRIPTION:a\\nb\\, c\\;d", "DESCRIPTION:a\\nb\\, c\\;d", CICalendarValue::TEXT},
        {"GEO:38.90;-77.01", "GEO:38.90;-77.01", CICalendarValue::GEO},
        {"GEO;VALUE=FLOAT:1;2", "GEO;VALUE=FLOAT:1;2", CICalendarValue::FLOAT},
        {"TZOFFSETFROM:-0500", "TZOFFSETFROM:-0500", CICalendarValue::UTC_OFFSET},
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE", CICalendarValue::RECUR},
        {"TRIGGER;RELATED=END:-PT15M", "TRIGGER;RELATED=END:-PT15M", CICalendarValue::DURATION},
        {"TRIGGER;VALUE=DATE-TIME:20240101T090000Z", "TRIGGER;VALUE=DATE-TIME:20240101T090000Z",
         CICalendarValue::DATE_TIME},
        {"SEQUENCE:007", "SEQUENCE:7", CICalendarValue::INTEGER},
        {"URL:http://example.com/a,b;c", "URL:http://example.com/a,b;c", CICalendarValue::URI},
        {"X-SOMETIME;VALUE=TIME:172010", "X-SOMETIME:172010", CICalendarValue::TIME},
        // Carets encode what a parameter value cannot hold (RFC 6868).
        {"X;CN=a^'b^nc^^d^x:v", "X;CN=a^'b^nc^^d^^x:v", CICalendarValue::TEXT},
        {"X;A=say\"hi:v", "X;A=say^'hi:v", CICalendarValue::TEXT},
        // Empty parameter values (as one client writes "X-TITLE=").
        {"X;A=:v", "X;A=:v", CICalendarValue::TEXT},
        {"X;A=\"\";B=,:v", "X;A=;B=,:v", CICalendarValue::TEXT},
    };
    // A fresh property per case ensures nothing from one line carries over into the next.
    for (const Case& c : cases) {
        CICalendarProperty read;
        ASSERT_TRUE(read.parse(c.line)) << c.line;
        ASSERT_NE(nullptr, read.getValue()) << c.line;
        EXPECT_EQ(c.type, read.getValue()->getType()) << c.line;
        // The written form ends in CR LF, which the cases leave out.
        EXPECT_EQ(std::string(c.written) + "\r\n", written(read)) << c.line;
        // What was written reads back to the same line.
        EXPECT_EQ(std::string(c.written) + "\r\n", written(property(c.written))) << c.line;
    }
}

TEST(CICalendarPropertyTest, ReadsParametersAndZones) {
    CICalendarProperty tokyo = property("DTSTART;TZID=Asia/Tokyo:20240101T090000");
    // A single date-time takes its zone from TZID and is not marked UTC. hours is the local 9.
    const CICalendarDateTime& start = tokyo.getDateTimeValue()->dateTime;
    EXPECT_EQ("Asia/Tokyo", start.timezone.tzid);
    EXPECT_FALSE(start.timezone.utc);
    EXPECT_EQ(9, start.hours);

    // With two TZID parameters the value takes the first, yet both parameters are kept and written
    // back.
    CICalendarProperty twoZones = property("DTSTART;TZID=A;TZID=B:20240101T090000");
    EXPECT_EQ("A", twoZones.getDateTimeValue()->dateTime.timezone.tzid);
    EXPECT_EQ(2u, twoZones.countAttributes("TZID"));
    EXPECT_EQ("DTSTART;TZID=A;TZID=B:20240101T090000\r\n", written(twoZones));

    // A list keeps TZID as a parameter; its elements stay floating until loaded.
    CICalendarProperty exdates = property("EXDATE;TZID=Europe/Vienna:20120529T100000");
    const auto& element = *exdates.getMultiValue()->getElements()[0];
    EXPECT_EQ("",
              dynamic_cast<const iCal::CICalendarDateTimeValue&>(element).dateTime.timezone.tzid);
    EXPECT_EQ("Europe/Vienna", exdates.getAttributeValue("TZID"));

    // Quoted parameter values may hold commas and colons. Backslashes in them stay, and ^' decodes
    // to a double quote. The value begins at the first colon outside quotes, so the whole address
    // with its port is kept.
    CICalendarProperty attendee = property(
        "ATTENDEE;CN=\"Doe, John\";X-Q=\"a\\b\";X-R=\"^'x^'\":mailto:john@example.com:8080");
    EXPECT_EQ("Doe, John", attendee.getAttributeValue("CN"));
    EXPECT_EQ("a\\b", attendee.getAttributeValue("X-Q"));
    EXPECT_EQ("\"x\"", attendee.getAttributeValue("X-R"));
    EXPECT_EQ("mailto:john@example.com:8080", attendee.getTextValue()->text);
    // getAttributeValue returns an empty string for a parameter that is absent.
    EXPECT_EQ("", attendee.getAttributeValue("ROLE"));

    // Quoted parameter values are taken byte for byte: backslashes stay. A name
    // without a default type writes no VALUE, so read again its URI is a TEXT.
    CICalendarProperty location = property("X-A;VALUE=URI;X-ADDRESS=\"R\\n1, x\":geo:1,2");
    EXPECT_EQ(CICalendarValue::URI, location.getValue()->getType());
    EXPECT_EQ("R\\n1, x", location.getAttributeValue("X-ADDRESS"));
    const std::string locationText = written(location);
    EXPECT_EQ("X-A;X-ADDRESS=\"R\\n1, x\":geo:1,2\r\n", locationText);
    // On the second read the value is TEXT, not URI, so its comma is written escaped as "\,".
    EXPECT_EQ("X-A;X-ADDRESS=\"R\\n1, x\":geo:1\\,2\r\n",
              written(property(locationText.substr(0, locationText.size() - 2))));

    // Two quoted values separated by a comma form one parameter with a list of two values, not two
    // parameters.
    CICalendarProperty twoValues = property("X-P;A=\"a:1\",\"b:2\":v");
    ASSERT_EQ(1u, twoValues.countAttributes("A"));
    EXPECT_EQ((std::vector<std::string>{"a:1", "b:2"}),
              twoValues.getAttributes().find("A")->second.getValues());
}

// Each line breaks the syntax in its name, a parameter name, "=", quoting or the colon before the
// value, or is empty or blank. parse must return false and leave no value.
TEST(CICalendarPropertyTest, RefusesMalformedLines) {
    const char* lines[] = {
        ":x",
        "DTSTART",
        "X;A=b",
        "X;=b:v",
        "X;A",
        "X;A:v",
        "X;A=\"b:v",
        "X;A=\"b\"c:v",
        "",
        "   ",
        "X;A=\"b\"",
        "\"X\"c:v",
        "X;A=b;",
        "X;A=b,\"c\"d:v",
        "X;A=\"b\",\"c:v",
    };
    for (const char* line : lines) {
        CICalendarProperty read;
        EXPECT_FALSE(read.parse(line)) << line;
        EXPECT_EQ(nullptr, read.getValue()) << line;
    }
    // What was read before the failure stays.
    CICalendarProperty partial;
    // parse fails at the empty parameter name after "A=1" was already stored, and nothing is
    // rolled back.
    EXPECT_FALSE(partial.parse("X-NAME;A=1;=2:v"));
    EXPECT_EQ("X-NAME", partial.getName());
    EXPECT_EQ("1", partial.getAttributeValue("A"));
}

// Physical lines of a written property, checked for their lengths and for cuts
// inside UTF-8 characters; returns the unfolded text.
std::string unfoldChecked(const std::string& text, bool utf8) {
    // The text must end in CR LF, because the loop relies on it to find the end of the last line.
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
    std::string unfolded;
    std::size_t pos = 0;
    bool first = true;
    // The text is split at each CR LF. Every line after the first must begin with the single
    // folding space, which is removed before the length is checked.
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        std::string line = text.substr(pos, end - pos);
        if (!first) {
            EXPECT_EQ(' ', line[0]);
            line.erase(0, 1);
        }
        // The length is counted without the folding space, so a continuation line may carry as
        // many content bytes as the first line.
        EXPECT_LE(line.size(), CICalendarProperty::FOLD_LENGTH);
        EXPECT_FALSE(line.empty());
        // In UTF-8, a line that begins with a byte from 0x80 to 0xBF would mean a fold split a
        // character.
        if (utf8) {
            const auto lead = static_cast<unsigned char>(line[0]);
            EXPECT_FALSE(lead >= 0x80 && lead <= 0xBF) << "cut inside a character";
        }
        unfolded += line;
        first = false;
        pos = end + 2;
    }
    return unfolded;
}

TEST(CICalendarPropertyTest, FoldsLongLines) {
    const std::string name = "SUMMARY:";
    // 74 bytes in one piece; 75 as 74, CR LF, a space and the last byte.
    EXPECT_EQ(name + std::string(66, 'a') + "\r\n", written(property(name + std::string(66, 'a'))));
    EXPECT_EQ(name + std::string(66, 'a') + "\r\n b\r\n",
              written(property(name + std::string(66, 'a') + "b")));
    // 66 + 74 + 1 value bytes come out as 74 bytes on the first line, 74 after the space on the
    // second, and the last byte on a third.
    EXPECT_EQ(name + std::string(66, 'a') + "\r\n " + std::string(74, 'b') + "\r\n c\r\n",
              written(property(name + std::string(66, 'a') + std::string(74, 'b') + "c")));

    struct Case {
        std::string value;
        bool utf8;
    };
    std::string kana;  // 3-byte characters
    std::string mixed;
    for (int i = 0; i < 60; ++i) {
        kana += "\xe3\x81\x82";
        // The value cycles through 4-byte, 2-byte and 1-byte UTF-8 sequences, so the folds land at
        // varying offsets within characters.
        mixed += i % 3 == 0 ? "\xf0\x9f\x98\x80" : i % 3 == 1 ? "\xc3\xa4" : "x";
    }
    // The "a" and "ab" prefixes shift the 3-byte characters, so the line limit falls one or two
    // bytes into a character.
    const Case cases[] = {
        {kana, true},
        {"a" + kana, true},
        {"ab" + kana, true},
        {mixed, true},
        // Shift_JIS half-width katakana: no character boundary to be found.
        {std::string(300, '\xb1'), false},
        {"x" + std::string(200, '\x80') + "\xc3\xa4", false},
    };
    // Unfolding must give back exactly the value bytes, so a fold neither drops nor adds bytes,
    // even where no character boundary exists.
    for (const Case& c : cases) {
        const std::string text = written(property(name + c.value));
        EXPECT_EQ(name + c.value, unfoldChecked(text, c.utf8)) << c.value.size();
    }
    // The first line holds the 8-byte name and 22 whole 3-byte characters.
    const std::string text = written(property(name + kana));
    // 8 + 22 × 3 = 74, and a 23rd character would end at byte 77, so the first CR LF sits at
    // offset 74.
    EXPECT_EQ(name.size() + 66, text.find("\r\n"));
}

TEST(CICalendarPropertyTest, SettersTypeTheValueAndSetZones) {
    CICalendarDateTime named = at("20240101T090000");
    named.timezone.tzid = "Europe/Berlin";
    CICalendarDateTime date = at("20240101");
    CICalendarDateTime utc = at("20240101T090000Z");
    const CICalendarDateTime floating = at("20240101T090000");

    // The constructor picks the form from the date-time: a named zone adds TZID, a date adds
    // VALUE=DATE, UTC adds the Z suffix, and a floating time gets neither.
    EXPECT_EQ("DTSTART;TZID=Europe/Berlin:20240101T090000\r\n",
              written(CICalendarProperty("DTSTART", named)));
    EXPECT_EQ("DTSTART;VALUE=DATE:20240101\r\n", written(CICalendarProperty("DTSTART", date)));
    EXPECT_EQ("DTSTART:20240101T090000Z\r\n", written(CICalendarProperty("DTSTART", utc)));
    EXPECT_EQ("DTSTART:20240101T090000\r\n", written(CICalendarProperty("DTSTART", floating)));

    // A named date-time replaces the TZID parameters; the others leave them.
    CICalendarProperty start = property("DTSTART;TZID=A;TZID=B:20240101T090000");
    // setValue with a named date-time replaces both TZID parameters with one.
    start.setValue(named);
    EXPECT_EQ("DTSTART;TZID=Europe/Berlin:20240101T090000\r\n", written(start));

    // A list of dates is written with VALUE=DATE, and repeated dates stay.
    EXPECT_EQ("EXDATE;VALUE=DATE:20240101,20240101\r\n",
              written(CICalendarProperty("EXDATE", std::vector<CICalendarDateTime>{date, date})));
    // The named element's zone becomes the list's TZID, and the UTC element still writes its Z.
    EXPECT_EQ("RDATE;TZID=Europe/Berlin:20240101T090000,20240101T090000Z\r\n",
              written(CICalendarProperty("RDATE", std::vector<CICalendarDateTime>{named, utc})));
    // An empty list is still typed DATE_TIME and writes only the name and the colon.
    CICalendarProperty empty("RDATE", std::vector<CICalendarDateTime>{});
    EXPECT_EQ(CICalendarValue::DATE_TIME, empty.getValue()->getType());
    EXPECT_EQ("RDATE:\r\n", written(empty));

    // An integer needs no VALUE for SEQUENCE (its default type) or for an X- name without a
    // default. SUMMARY, whose default type differs, gets VALUE=INTEGER.
    EXPECT_EQ("SEQUENCE:4\r\n", written(CICalendarProperty("SEQUENCE", 4)));
    EXPECT_EQ("X-NUMBER:4\r\n", written(CICalendarProperty("X-NUMBER", 4)));
    EXPECT_EQ("SUMMARY;VALUE=INTEGER:4\r\n", written(CICalendarProperty("SUMMARY", 4)));
    EXPECT_EQ("URL:http://a/b\r\n",
              written(CICalendarProperty("URL", "http://a/b", CICalendarValue::URI)));
    // The text is not used for a type that is not a text.
    CICalendarProperty count("COUNT", "17", CICalendarValue::INTEGER);
    // The INTEGER value stays at 0, and the property has no text value.
    EXPECT_EQ(0, count.getIntegerValue()->number);
    EXPECT_EQ(nullptr, count.getTextValue());

    iCal::CICalendarDuration hour;
    hour.hours = 1;
    // The lambda builds the property, adds the RELATED parameter and returns it for written to
    // format.
    EXPECT_EQ("TRIGGER;RELATED=START:PT1H\r\n", written([&hour] {
                  CICalendarProperty p("TRIGGER", hour);
                  p.addAttribute(CICalendarAttribute("RELATED", "START"));
                  return p;
              }()));
    // A period differs from DURATION's default type, so VALUE=PERIOD is written.
    EXPECT_EQ("DURATION;VALUE=PERIOD:20240101T090000Z/20240101T100000Z\r\n",
              written(CICalendarProperty("DURATION",
                                         QmsyTest::range("20240101T090000Z", "20240101T100000Z"))));
    iCal::CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY;COUNT=2");
    EXPECT_EQ("EXRULE:FREQ=DAILY;COUNT=2\r\n", written(CICalendarProperty("EXRULE", rule)));
}

TEST(CICalendarPropertyTest, NoValueOrParameterAddsLinesOrParameters) {
    // CR and LF in a CAL_ADDRESS value are dropped when written, so the text cannot start a
    // content line of its own.
    CICalendarProperty attendee("ATTENDEE", "mailto:a@b\r\nX-EVIL:1", CICalendarValue::CAL_ADDRESS);
    // In parameter values, a double quote becomes ^', a CR LF pair or a lone CR or LF becomes ^n,
    // and ^ becomes ^^. A value holding ";" or ":" is quoted.
    attendee.addAttribute(CICalendarAttribute("CN", "Eve\"\r\n;ROLE=CHAIR:x^"));
    attendee.addAttribute(CICalendarAttribute("X-N", "a\nb\rc"));
    const std::string text = written(attendee);
    EXPECT_EQ("ATTENDEE;CN=\"Eve^'^n;ROLE=CHAIR:x^^\";X-N=a^nb^nc:mailto:a@bX-EVIL:1\r\n", text);
    // Reading back turns each ^n into a single LF and yields only the two parameters, so no ROLE
    // parameter appears.
    CICalendarProperty back = property(text.substr(0, text.size() - 2));
    EXPECT_EQ("Eve\"\n;ROLE=CHAIR:x^", back.getAttributeValue("CN"));
    EXPECT_EQ(2u, back.getAttributes().size());

    // A TEXT value keeps CR and LF as backslash escapes instead of dropping them.
    CICalendarProperty summary("SUMMARY", "a\r\nDTSTART:1", CICalendarValue::TEXT);
    EXPECT_EQ("SUMMARY:a\\r\\nDTSTART:1\r\n", written(summary));
}

TEST(CICalendarPropertyTest, CopiesAreIndependent) {
    CICalendarProperty original = property("CATEGORIES;X=1:a,b");
    CICalendarProperty copy(original);
    CICalendarProperty assigned;
    assigned = original;
    // The original's list, parameters and value change after the copy and the assignment, and both
    // copies must stay as they were.
    original.getMultiValue()->append(CICalendarValue::createForType(CICalendarValue::TEXT));
    original.addAttribute(CICalendarAttribute("Y", "2"));
    // parseValue replaces the whole list with "z", so the appended element is gone as well.
    original.parseValue("z");
    EXPECT_EQ("CATEGORIES;X=1;Y=2:z\r\n", written(original));
    EXPECT_EQ("CATEGORIES;X=1:a,b\r\n", written(copy));
    EXPECT_EQ("CATEGORIES;X=1:a,b\r\n", written(assigned));
    // removeAttributes returns how many parameters it removed, and 0 once none remain.
    EXPECT_EQ(1u, copy.removeAttributes("X"));
    EXPECT_EQ(0u, copy.removeAttributes("X"));

    CICalendarProperty noValue;
    // Copying a property that has no value gives a copy with no value.
    CICalendarProperty noValueCopy(noValue);
    EXPECT_EQ(nullptr, noValueCopy.getValue());
}

TEST(CICalendarPropertyTest, TablesHoldTheirRows) {
    // loadTables fills the static lookup tables. The type-to-name table has one more row than the
    // name-to-type table because GEO also maps to the name "FLOAT".
    CICalendarProperty::loadTables();
    EXPECT_EQ(15u, CICalendarProperty::valueNameByType().size());
    EXPECT_EQ(14u, CICalendarProperty::typeByValueName().size());
    EXPECT_EQ(49u, CICalendarProperty::defaultTypeByProperty().size());
    EXPECT_EQ(5u, CICalendarProperty::multiValuedNames().size());
    EXPECT_EQ(CICalendarValue::FLOAT, CICalendarProperty::typeByValueName().at("FLOAT"));
    EXPECT_EQ("FLOAT", CICalendarProperty::valueNameByType().at(CICalendarValue::GEO));
}

}  // namespace
