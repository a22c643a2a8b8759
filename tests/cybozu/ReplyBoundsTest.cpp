#include "client/cybozu/detail/ReplyBounds.h"

#include <gtest/gtest.h>

#include <Poco/SAX/SAXException.h>

#include <string>

#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::API::detail::checkReplyBounds;
using Qmsy::API::detail::ReplyBounds;
using Qmsy::API::detail::ReplyCheck;
using QmsyTest::repeated;
using QmsyTest::utf16;

// Small bounds, so that every edge is a short text.
constexpr ReplyBounds BOUNDS{3, 10, 40, 4};

TEST(ReplyBoundsTest, EachBoundAtItsEdge) {
    const struct {
        std::string reply;
        ReplyCheck check;
    } cases[] = {
        {"<a><b><c/></b></a>", ReplyCheck::WITHIN},
        {"<a><b><c><d/></c></b></a>", ReplyCheck::TOO_DEEP},
        // Unclosed: the bound is passed before the end shows the error.
        {"<a><b><c><d>", ReplyCheck::TOO_DEEP},
        // An element, two attributes, a text (across a reference), a comment, an instruction,
        // a CDATA section and a namespace declaration: eight nodes.
        {"<a x='1' y='2' xmlns:n='u'>t&amp;t<!--c--><?p q?><![CDATA[d]]></a>", ReplyCheck::WITHIN},
        {"<r>" + repeated("<a/>", 9) + "</r>", ReplyCheck::WITHIN},
        {"<r>" + repeated("<a/>", 10) + "</r>", ReplyCheck::TOO_MANY_NODES},
        {"<r>" + repeated("<a x=''/>", 5) + "</r>", ReplyCheck::TOO_MANY_NODES},
        {"<a v='" + std::string(31, 'x') + "'/>", ReplyCheck::WITHIN},  // 40 bytes
        {"<a v='" + std::string(32, 'x') + "'/>", ReplyCheck::MARKUP_TOO_LONG},
        {"<a></a" + std::string(40, ' ') + ">", ReplyCheck::MARKUP_TOO_LONG},
        {"<a><!--" + std::string(40, 'c') + "--></a>", ReplyCheck::MARKUP_TOO_LONG},
        {"<a><?p " + std::string(40, 'i') + "?></a>", ReplyCheck::MARKUP_TOO_LONG},
        {"<?xml version='1.0'" + std::string(40, ' ') + "?><a/>", ReplyCheck::MARKUP_TOO_LONG},
        {"<a>&#x" + std::string(40, '0') + "41;</a>", ReplyCheck::MARKUP_TOO_LONG},
        {"<a>&#x41;&#12354;</a>", ReplyCheck::WITHIN},
        // Names of elements and attributes are counted once each, an attribute named as an
        // element (both without a namespace) as that element's name.
        {"<r><a/><b/><a r=''/><c/></r>", ReplyCheck::WITHIN},
        {"<r><a/><b/><c/><d/></r>", ReplyCheck::TOO_MANY_NAMES},
        {"<r a='' b='' c='' d=''/>", ReplyCheck::TOO_MANY_NAMES},
        // Names of one namespace under other prefixes, and one local name in two namespaces,
        // are other names.
        {"<r xmlns:p='u' xmlns:q='u' xmlns:s='u'><p:a/><q:a/><s:a/></r>", ReplyCheck::WITHIN},
        {"<r xmlns:p='u' xmlns:q='u' xmlns:s='u'><p:a/><q:a/><s:a/><a/></r>",
         ReplyCheck::TOO_MANY_NAMES},
        {"<r xmlns='u'><a xmlns='v'/><a/><a xmlns=''/></r>", ReplyCheck::WITHIN},
        {"<r xmlns='u'><a xmlns='v'/><a/><a xmlns=''/><a xmlns='w'/></r>",
         ReplyCheck::TOO_MANY_NAMES},
        // Text and CDATA are read piecemeal: their length is no markup.
        {"<a>" + std::string(1000, 't') + "</a>", ReplyCheck::WITHIN},
        {"<a><![CDATA[" + std::string(1000, 'd') + "]]></a>", ReplyCheck::WITHIN},
        {"<!DOCTYPE a><a/>", ReplyCheck::DOCUMENT_TYPE},
        {"<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
         ReplyCheck::DOCUMENT_TYPE},
        // The parser sees the declaration in any encoding it reads.
        {utf16("<!DOCTYPE a><a/>"), ReplyCheck::DOCUMENT_TYPE},
        {utf16("<a><b/></a>"), ReplyCheck::WITHIN},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(c.check, checkReplyBounds(c.reply, BOUNDS)) << c.reply;
        } catch (const Poco::XML::SAXParseException& e) {
            ADD_FAILURE() << c.reply << ": " << e.displayText();
        }
    }
}

TEST(ReplyBoundsTest, TextThatIsNotWellFormedThrowsTheParsersError) {
    // A namespace holding the parser's separator (a tab) is refused, so that no two names
    // are reported alike.
    for (const std::string reply : {"", "<a>", "<a></b>", "<x:a/>", "not xml", "<a/><b/>",
                                    "<?xml version='1.0' encoding='x'?><a/>", "<a xmlns='u&#9;v'/>",
                                    "<p:a xmlns:p='u&#9;v'/>"}) {
        EXPECT_THROW(checkReplyBounds(reply, BOUNDS), Poco::XML::SAXParseException) << reply;
    }
    try {
        checkReplyBounds("<a>\n<b></a>", BOUNDS);
        ADD_FAILURE() << "a mismatched tag passed";
    } catch (const Poco::XML::SAXParseException& e) {
        EXPECT_EQ(2, e.getLineNumber());
        EXPECT_NE(std::string::npos, e.message().find("mismatched tag"));
    }
}

}  // namespace
