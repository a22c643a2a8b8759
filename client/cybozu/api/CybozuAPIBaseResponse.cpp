#include "client/cybozu/api/CybozuAPIBaseResponse.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/SAX/XMLReader.h>

#include <boost/lexical_cast.hpp>

#include <stdexcept>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/detail/DomLookup.h"
#include "client/cybozu/detail/ReplyBounds.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

const std::string PARSE_FAILED = toMs932("レスポンスXMLの解析に失敗しました");
const std::string SOAP_ENVELOPE = CybozuAPIBaseRequest::SOAP_NAMESPACE;

// The text with every control character (below 0x20, and 0x7F) replaced by a blank. MS932
// keeps those bytes out of its double-byte characters, so nothing else changes.
std::string withoutControls(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

CybozuAPIBaseResponse::CybozuAPIBaseResponse() : status_(HvTAPIConstants::STATUS_NG) {}

CybozuAPIBaseResponse::~CybozuAPIBaseResponse() = default;

std::string CybozuAPIBaseResponse::toMs932(const std::string& text) {
    return Qmsy::toMs932(text);
}

void CybozuAPIBaseResponse::parseEnvelope(const std::string& reply) {
    responseBody_ = reply;
    // Checked before the document is built: its building and reading recurse through the
    // nesting, and long markup costs the builder the square of its length.
    if (reply.size() > MAX_REPLY_BYTES ||
        detail::checkReplyBounds(reply, {MAX_REPLY_DEPTH, MAX_REPLY_NODES, MAX_MARKUP_BYTES,
                                         MAX_REPLY_NAMES}) != detail::ReplyCheck::WITHIN) {
        message_ = PARSE_FAILED;
        return;
    }

    Poco::XML::DOMParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    const Poco::AutoPtr<Poco::XML::Document> document =
        parser.parseMemory(reply.data(), reply.size());

    // The envelope's parts are known by their namespace and local name, whatever the prefix.
    Poco::XML::Element* envelope = document->documentElement();
    Poco::XML::Element* body = envelope != nullptr && envelope->namespaceURI() == SOAP_ENVELOPE &&
                                       envelope->localName() == "Envelope"
                                   ? envelope->getChildElementNS(SOAP_ENVELOPE, "Body")
                                   : nullptr;
    if (body == nullptr) {
        message_ = PARSE_FAILED;
        return;
    }
    if (Poco::XML::Element* fault = body->getChildElementNS(SOAP_ENVELOPE, "Fault")) {
        if (!readFault(*fault)) {
            message_ = PARSE_FAILED;
        }
        return;
    }
    if (parseBody(body)) {
        status_ = HvTAPIConstants::STATUS_OK;
    } else {
        message_ = PARSE_FAILED;
    }
}

bool CybozuAPIBaseResponse::readFault(const Poco::XML::Element& fault) {
    const Poco::XML::Element* faultDetail = fault.getChildElementNS(SOAP_ENVELOPE, "Detail");
    const Poco::XML::Element* code = detail::childElement(faultDetail, "code");
    const Poco::XML::Element* diagnosis = detail::childElement(faultDetail, "diagnosis");
    if (code == nullptr || diagnosis == nullptr) {
        return false;
    }
    faultCode_ = code->innerText();
    message_ = withoutControls(toMs932(Logger::shorten(faultCode_)) + ": " +
                               toMs932(Logger::shorten(diagnosis->innerText())));
    return true;
}

bool CybozuAPIBaseResponse::parseBody(Poco::XML::Node* body) {
    try {
        return parse(body);
    } catch (const std::logic_error&) {
        // A member element without its kind, or another element a reader refuses.
        return false;
    } catch (const boost::bad_lexical_cast&) {
        // A number a reader cannot take.
        return false;
    }
}

}  // namespace Qmsy::API
