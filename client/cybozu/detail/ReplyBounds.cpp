#include "client/cybozu/detail/ReplyBounds.h"

#include <Poco/SAX/SAXException.h>

#include <expat.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

namespace Qmsy::API::detail {

namespace {

// The separator of namespace and local name in expat's names, as Poco's SAX parser sets it.
constexpr XML_Char NAMESPACE_SEPARATOR = '\t';

// The longest text a character reference stands for, in UTF-8 bytes.
constexpr int REFERENCE_TEXT_BYTES = 4;

// The state of one check, handed to expat's callbacks.
class BoundsCounter {
  public:
    BoundsCounter(XML_Parser parser, const ReplyBounds& bounds)
        : parser_(parser), bounds_(bounds) {}

    ReplyCheck found() const { return found_; }

    static void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<BoundsCounter*>(data);
        self.text_ = false;
        std::size_t count = 1;
        for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
            ++count;
        }
        if (++self.depth_ > self.bounds_.depth) {
            self.stop(ReplyCheck::TOO_DEEP);
            return;
        }
        self.addMarkup(count);
        self.addName(name);
        for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
            self.addName(*attribute);
        }
    }

    static void endElement(void* data, const XML_Char*) {
        auto& self = *static_cast<BoundsCounter*>(data);
        self.text_ = false;
        --self.depth_;
        self.addMarkup(0);
    }

    static void characters(void* data, const XML_Char*, int length) {
        auto& self = *static_cast<BoundsCounter*>(data);
        // A reference is read as a whole; text is read in pieces whatever its length.
        if (length <= REFERENCE_TEXT_BYTES && static_cast<std::size_t>(XML_GetCurrentByteCount(
                                                  self.parser_)) > self.bounds_.markupBytes) {
            self.stop(ReplyCheck::MARKUP_TOO_LONG);
            return;
        }
        if (!self.text_) {
            self.text_ = true;
            self.addNodes(1);
        }
    }

    static void startCdata(void* data) {
        auto& self = *static_cast<BoundsCounter*>(data);
        self.addNodes(1);
        // Its text belongs to the section.
        self.text_ = true;
    }

    static void endCdata(void* data) { static_cast<BoundsCounter*>(data)->text_ = false; }

    static void comment(void* data, const XML_Char*) {
        static_cast<BoundsCounter*>(data)->addMarkup(1);
    }

    static void instruction(void* data, const XML_Char*, const XML_Char*) {
        static_cast<BoundsCounter*>(data)->addMarkup(1);
    }

    static void declaration(void* data, const XML_Char*, const XML_Char*, int) {
        static_cast<BoundsCounter*>(data)->addMarkup(0);
    }

    static void namespaceDeclaration(void* data, const XML_Char*, const XML_Char*) {
        static_cast<BoundsCounter*>(data)->addNodes(1);
    }

    static void documentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<BoundsCounter*>(data)->stop(ReplyCheck::DOCUMENT_TYPE);
    }

  private:
    // Counts `count` nodes for the markup of the current event and checks its length.
    void addMarkup(std::size_t count) {
        text_ = false;
        if (static_cast<std::size_t>(XML_GetCurrentByteCount(parser_)) > bounds_.markupBytes) {
            stop(ReplyCheck::MARKUP_TOO_LONG);
        } else {
            addNodes(count);
        }
    }

    void addNodes(std::size_t count) {
        nodes_ += count;
        if (nodes_ > bounds_.nodes) {
            stop(ReplyCheck::TOO_MANY_NODES);
        }
    }

    // Keeps `name` (namespace, local name and prefix as the parser reports them) among the
    // names seen, while no bound is passed.
    void addName(const XML_Char* name) {
        if (found_ == ReplyCheck::WITHIN && names_.insert(name).second &&
            names_.size() > bounds_.names) {
            stop(ReplyCheck::TOO_MANY_NAMES);
        }
    }

    void stop(ReplyCheck reason) {
        if (found_ == ReplyCheck::WITHIN) {
            found_ = reason;
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    XML_Parser parser_;
    const ReplyBounds& bounds_;
    ReplyCheck found_ = ReplyCheck::WITHIN;
    std::size_t depth_ = 0;
    std::size_t nodes_ = 0;
    std::unordered_set<std::string> names_;
    // The last event was text of the same node.
    bool text_ = false;
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

ReplyCheck checkReplyBounds(const std::string& reply, const ReplyBounds& bounds) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> owned(
        XML_ParserCreateNS(nullptr, NAMESPACE_SEPARATOR));
    if (!owned) {
        throw std::bad_alloc();
    }
    XML_Parser parser = owned.get();
    // Names come as namespace, local name and prefix, so that two prefixes of one namespace
    // count as two names, as they do in the document builder's pool. (The parser refuses a
    // namespace that holds the separator: no two names come as one text.)
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    BoundsCounter counter(parser, bounds);
    XML_SetUserData(parser, &counter);
    XML_SetElementHandler(parser, BoundsCounter::startElement, BoundsCounter::endElement);
    XML_SetCharacterDataHandler(parser, BoundsCounter::characters);
    XML_SetCdataSectionHandler(parser, BoundsCounter::startCdata, BoundsCounter::endCdata);
    XML_SetCommentHandler(parser, BoundsCounter::comment);
    XML_SetProcessingInstructionHandler(parser, BoundsCounter::instruction);
    XML_SetXmlDeclHandler(parser, BoundsCounter::declaration);
    XML_SetStartNamespaceDeclHandler(parser, BoundsCounter::namespaceDeclaration);
    XML_SetStartDoctypeDeclHandler(parser, BoundsCounter::documentType);

    // One piece: the parser reads every token once, however long.
    const char* data = reply.data();
    std::size_t left = reply.size();
    XML_Status status = XML_STATUS_OK;
    do {
        const auto piece =
            static_cast<int>(std::min<std::size_t>(left, std::numeric_limits<int>::max()));
        left -= static_cast<std::size_t>(piece);
        status = XML_Parse(parser, data, piece, left == 0 ? XML_TRUE : XML_FALSE);
        data += piece;
    } while (status == XML_STATUS_OK && left > 0);

    if (counter.found() != ReplyCheck::WITHIN) {
        return counter.found();
    }
    if (status != XML_STATUS_OK) {
        throw Poco::XML::SAXParseException(XML_ErrorString(XML_GetErrorCode(parser)), "", "",
                                           static_cast<int>(XML_GetCurrentLineNumber(parser)),
                                           static_cast<int>(XML_GetCurrentColumnNumber(parser)));
    }
    return ReplyCheck::WITHIN;
}

}  // namespace Qmsy::API::detail
