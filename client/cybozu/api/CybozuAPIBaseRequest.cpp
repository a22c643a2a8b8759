/*
 * Builds the HTTP POST and SOAP 1.2 envelope shared by every Cybozu Office call. A fixed service
 * table maps a subclass's apiType to a page name for the URI query and a namespace for the body's
 * action element. build sets the URI, method and header fields, then writeEnvelope assembles the
 * DOM. The DOM holds a Security header with the user's token, a Timestamp valid for one day, an
 * Action header, and the body element that the subclass's writeParameters fills. The serialised
 * text becomes the request body, and its size becomes Content-Length.
 */
#include "client/cybozu/api/CybozuAPIBaseRequest.h"

#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Text.h>
#include <Poco/XML/XMLWriter.h>

#include <ctime>
#include <sstream>
#include <stdexcept>

#include "client/cybozu/detail/ParameterWriting.h"
#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

const std::string CybozuAPIBaseRequest::NAMESPACE_HOST = "http://wsdl.qmsy.example";

namespace {

// The service table, built in this order during static initialisation.
const std::string PAGE_NAMES[CybozuAPIBaseRequest::SERVICE_COUNT] = {
    "PApiBase",         "PApiSchedule", "PApiAddress", "PApiWorkflow", "PApiMail", "PApiMessage",
    "PApiNotification", "PApiCBWebSrv", "PApiStar",    "PApiToDo",     "PApiMemo", "PApiUtil",
};
// Row n here and row n of PAGE_NAMES are the same service, so one apiType picks both.
// NAMESPACE_HOST is defined earlier in this file, so it is initialised before these strings are
// concatenated from it.
const std::string SERVICE_NAMESPACES[CybozuAPIBaseRequest::SERVICE_COUNT] = {
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/base/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/schedule/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/address/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/workflow/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/mail/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/message/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/notification/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/cbwebsrv/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/star/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/todo/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/memo/2008",
    CybozuAPIBaseRequest::NAMESPACE_HOST + "/util_api/2008",
};

// The xsi and xsd namespaces are bound on the envelope; the other three become the default
// namespaces of the Security, Timestamp and Action header blocks.
const char* const XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
const char* const XSD_NAMESPACE = "http://www.w3.org/2001/XMLSchema";
const char* const SECURITY_NAMESPACE = "http://schemas.xmlsoap.org/ws/2002/12/secext";
const char* const UTILITY_NAMESPACE = "http://schemas.xmlsoap.org/ws/2002/07/utility";
const char* const ADDRESSING_NAMESPACE = "http://schemas.xmlsoap.org/ws/2003/03/addressing";

const char* const DEFAULT_BASE_PATH = "/cgi-bin/cbag";
// UTC to the second, with a literal "Z" suffix.
const char* const TIMESTAMP_FORMAT = "%Y-%m-%dT%H:%M:%SZ";
// One day: Expires is Created plus 86400 seconds.
const time_t EXPIRY_SECONDS = 86400;

const std::string INVALID_ARGUMENT = toMs932("不正な引数が指定されています");
const char* const BUFFER_OVERFLOW = "temporary buffer is overflow";

// `instant` in UTC as TIMESTAMP_FORMAT.
std::string utcTimestamp(time_t instant) {
    struct tm fields {};
    char buffer[1024];
    // gmtime_r returns null when it cannot convert the instant, and strftime returns 0 when the
    // text plus its terminator does not fit the buffer. Both cases surface as the same
    // runtime_error.
    if (gmtime_r(&instant, &fields) == nullptr ||
        std::strftime(buffer, sizeof buffer, TIMESTAMP_FORMAT, &fields) == 0) {
        throw std::runtime_error(BUFFER_OVERFLOW);
    }
    // On success strftime has written a terminated string, so the buffer converts directly.
    return buffer;
}

// A new element `name` appended to `parent`.
Poco::AutoPtr<Poco::XML::Element> appendElement(Poco::XML::Document& document,
                                                Poco::XML::Element& parent,
                                                const std::string& name) {
    // The element is created through `document` so that it belongs to the same document as
    // `parent` and may be appended to it.
    Poco::AutoPtr<Poco::XML::Element> element = document.createElement(name);
    parent.appendChild(element);
    return element;
}

// A header element understood by the peer, in its own default namespace.
Poco::AutoPtr<Poco::XML::Element> appendHeaderBlock(Poco::XML::Document& document,
                                                    Poco::XML::Element& header,
                                                    const std::string& name,
                                                    const std::string& ns) {
    Poco::AutoPtr<Poco::XML::Element> block = appendElement(document, header, name);
    // The prefixed name is written literally, so its meaning rests on the xmlns:soap binding on
    // the envelope.
    block->setAttribute("soap:mustUnderstand", "1");
    // A default namespace here also covers the block's unprefixed descendants, such as
    // UsernameToken, Username, Created and Expires.
    block->setAttribute("xmlns", ns);
    return block;
}

}  // namespace

// The request line uses HTTP/1.1, which the keep-alive set in build needs. The user is held by
// value in user_.
CybozuAPIBaseRequest::CybozuAPIBaseRequest(const Qmsy::Entity::HvTUser& user)
    : Poco::Net::HTTPRequest(Poco::Net::HTTPMessage::HTTP_1_1), user_(user) {}

CybozuAPIBaseRequest::~CybozuAPIBaseRequest() = default;

const std::string& CybozuAPIBaseRequest::pageName() const {
    // apiType is pure virtual, so this must not run from the base constructor or destructor.
    const int row = apiType();
    // A negative row, or one of SERVICE_COUNT or more, would index outside both tables.
    if (row < 0 || row >= SERVICE_COUNT) {
        throw std::invalid_argument(INVALID_ARGUMENT);
    }
    return PAGE_NAMES[row];
}

const std::string& CybozuAPIBaseRequest::serviceNamespace() const {
    const int row = apiType();
    if (row < 0 || row >= SERVICE_COUNT) {
        throw std::invalid_argument(INVALID_ARGUMENT);
    }
    return SERVICE_NAMESPACES[row];
}

std::string CybozuAPIBaseRequest::fromMs932(const std::string& text) {
    return Qmsy::fromMs932(text);
}

void CybozuAPIBaseRequest::build() {
    const std::string path = HvTAPIBaseRequest::basePath(DEFAULT_BASE_PATH);
    // The page name is taken before anything is set, so an invalid apiType throws while the URI
    // and header fields are still untouched.
    const std::string& page = pageName();
    // For example, base path "/cgi-bin/cbag" and apiType 0 give "/cgi-bin/cbag" + CGI_CYBOZU +
    // "?page=PApiBase".
    setURI(path + HvTAPIConstants::CGI_CYBOZU + "?page=" + page);
    setMethod(Poco::Net::HTTPRequest::HTTP_POST);

    // The action goes into a plain header field named "action", next to a separate "charset"
    // field, instead of into Content-Type parameters.
    const std::string action = actionName();
    set("Cache-Control", "no-cache");
    set("Content-Type", "application/soap+xml");
    set("Pragma", "no-cache");
    set("User-Agent", HvTAPIBaseRequest::userAgent());
    set("action", action);
    set("charset", "utf-8");
    setKeepAlive(true);

    requestBody_ = writeEnvelope();
    // Content-Length is the byte size of the finished UTF-8 body, so it is set only after the
    // envelope is written.
    setContentLength(static_cast<std::streamsize>(requestBody_.size()));
}

std::string CybozuAPIBaseRequest::writeEnvelope() {
    // The action is read once and used both as the Action header's text and as the body element's
    // tag.
    const std::string action = actionName();
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;

    // The "soap:" prefix is written as-is; the xmlns:soap attribute set next is what binds it in
    // the output.
    Poco::AutoPtr<Poco::XML::Element> envelope = document->createElement("soap:Envelope");
    envelope->setAttribute("xmlns:soap", CybozuAPIBaseRequest::SOAP_NAMESPACE);
    envelope->setAttribute("xmlns:xsi", XSI_NAMESPACE);
    envelope->setAttribute("xmlns:xsd", XSD_NAMESPACE);
    document->appendChild(envelope);

    Poco::AutoPtr<Poco::XML::Element> header = appendElement(*document, *envelope, "soap:Header");
    Poco::AutoPtr<Poco::XML::Element> security =
        appendHeaderBlock(*document, *header, "Security", SECURITY_NAMESPACE);
    Poco::AutoPtr<Poco::XML::Element> token = appendElement(*document, *security, "UsernameToken");
    detail::appendTextElement(*document, *token, "Username", fromMs932(user_.getLoginId()));
    detail::appendTextElement(*document, *token, "Password", fromMs932(user_.getPassword()));

    // The clock is read once for both stamps, so Expires is exactly EXPIRY_SECONDS after Created.
    const time_t now = std::time(nullptr);
    Poco::AutoPtr<Poco::XML::Element> timestamp =
        appendHeaderBlock(*document, *header, "Timestamp", UTILITY_NAMESPACE);
    detail::appendTextElement(*document, *timestamp, "Created", utcTimestamp(now));
    detail::appendTextElement(*document, *timestamp, "Expires", utcTimestamp(now + EXPIRY_SECONDS));

    Poco::AutoPtr<Poco::XML::Element> addressing =
        appendHeaderBlock(*document, *header, "Action", ADDRESSING_NAMESPACE);
    // The Action text is the bare action name, for example "BaseGetUsersByLoginName", not a URI.
    Poco::AutoPtr<Poco::XML::Text> actionText = document->createTextNode(action);
    addressing->appendChild(actionText);

    Poco::AutoPtr<Poco::XML::Element> body = appendElement(*document, *envelope, "soap:Body");
    // The action name becomes the tag, for example <BaseGetUsersByLoginName
    // xmlns="<host>/base/2008">.
    Poco::AutoPtr<Poco::XML::Element> actionElement = appendElement(*document, *body, action);
    // On the build path this does not throw for a subclass that returns a constant row, because
    // pageName has already checked that row.
    actionElement->setAttribute("xmlns", serviceNamespace());
    Poco::AutoPtr<Poco::XML::Element> parameters =
        appendElement(*document, *actionElement, "parameters");
    // An empty xmlns undeclares the inherited service namespace, so "parameters" and the
    // unprefixed elements that subclasses add below it are in no namespace.
    parameters->setAttribute("xmlns", "");

    // At this point the rest of the document is complete; the subclass adds only the children of
    // "parameters".
    writeParameters(document, parameters);

    Poco::XML::DOMWriter writer;
    // The output starts with an XML declaration and is indented.
    writer.setOptions(Poco::XML::XMLWriter::WRITE_XML_DECLARATION |
                      Poco::XML::XMLWriter::PRETTY_PRINT);
    // Line breaks are LF on every platform.
    writer.setNewLine("\n");
    std::ostringstream out;
    writer.writeNode(out, document);
    return out.str();
}

}  // namespace Qmsy::API
