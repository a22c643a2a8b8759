// The bounds of one reply, checked in one pass before its document is built.
#pragma once

#include <cstddef>
#include <string>

namespace Qmsy::API::detail {

// What one reply may hold, so that its document is built in bounded time and memory.
struct ReplyBounds {
    // Elements open at once.
    std::size_t depth;
    // Nodes of its document: elements, attributes (namespace declarations included), runs of
    // text, CDATA sections, comments and processing instructions.
    std::size_t nodes;
    // Bytes of one piece of markup the document builder reads as a whole: a start tag with
    // its attributes, an end tag, a comment, a processing instruction, the XML declaration, a
    // character reference. (Text and CDATA are read piecemeal at any length.)
    std::size_t markupBytes;
    // Distinct names of elements and attributes, each name with its prefix and namespace (the
    // document builder keeps each such name once, in a pool of fixed size).
    std::size_t names;
};

// What the check found.
enum class ReplyCheck {
    WITHIN,
    TOO_DEEP,
    TOO_MANY_NODES,
    MARKUP_TOO_LONG,
    TOO_MANY_NAMES,
    DOCUMENT_TYPE
};

// Reads `reply` once, as one piece, with the parser of the XML library (expat, with the
// namespace processing the DOM parser uses), building nothing; it stops at the first bound
// passed or at a document type declaration, which it sees inside the parser whatever the
// reply's encoding. Its time grows with the reply's length alone; the memory it needs grows
// only with the names it keeps (at most `names` + 1, none longer than `markupBytes`). Throws
// Poco::XML::SAXParseException (the parser's message, line and column) for a reply that is not
// well-formed XML before any bound is passed, or whose encoding the parser does not know
// (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are).
ReplyCheck checkReplyBounds(const std::string& reply, const ReplyBounds& bounds);

}  // namespace Qmsy::API::detail
