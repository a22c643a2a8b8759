// The reading of every Cybozu Office SOAP reply: the envelope, a fault, or the action's body.
#pragma once

#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstddef>
#include <string>

namespace Qmsy::API {

// The HTTP status and reason (filled in by the transport) plus what the reply said: status
// "ok" or "ng", the fault code of a SOAP fault and a failure text for the log (MS932). A
// subclass reads the action's result from the SOAP body in `parse`. A response reads one
// reply; nothing resets it for a second.
class CybozuAPIBaseResponse : public Poco::Net::HTTPResponse {
  public:
    // The bounds of a reply that is read, so that reading it takes at most a few seconds and
    // a few hundred megabytes (docs/configuration.md): its length in bytes, its elements open
    // at once, the nodes of its document (elements, attributes, texts, comments, processing
    // instructions), the bytes of one tag, comment, processing instruction or character
    // reference (read as a whole, at a cost that grows with the square of its length), and
    // the distinct names of its elements and attributes (prefix and namespace included: the
    // document builder keeps them in a pool of 509, and a name beyond it fails the build).
    static constexpr std::size_t MAX_REPLY_BYTES = 32u << 20;
    static constexpr std::size_t MAX_REPLY_DEPTH = 256;
    static constexpr std::size_t MAX_REPLY_NODES = 1000000;
    static constexpr std::size_t MAX_MARKUP_BYTES = 256u << 10;
    static constexpr std::size_t MAX_REPLY_NAMES = 256;

    // Status "ng", the texts empty.
    CybozuAPIBaseResponse();
    ~CybozuAPIBaseResponse() override;

    // Reads the reply text (UTF-8). Its envelope, body, fault and the fault's detail are
    // known by the SOAP 1.2 envelope namespace and their local names, whatever prefix the
    // reply binds to it. A SOAP fault under the envelope's body sets the fault code and the
    // message "<code>: <diagnosis>" (MS932, each of the two cut as the logger shortens a
    // value, control characters replaced by blanks) and leaves the status "ng"; otherwise
    // `parse` reads the body: true sets the status "ok", false leaves "ng" with the message
    // "レスポンスXMLの解析に失敗しました". A reply beyond one of the bounds above, or that
    // declares a document type, is refused before its document is built; it, and one that
    // lacks the envelope or the body (in the SOAP 1.2 namespace), holds a fault without its
    // code or diagnosis, or whose body `parse` refuses by throwing std::logic_error or
    // boost::bad_lexical_cast, counts as one `parse` could not read. Throws a Poco::XML
    // exception (a Poco::Exception) for text that is not well-formed XML (or in an encoding
    // other than UTF-8, UTF-16, ISO-8859-1 and US-ASCII); then only the kept reply text has
    // changed.
    void parseEnvelope(const std::string& reply);

    // The reply text given to parseEnvelope.
    const std::string& getResponseBody() const { return responseBody_; }
    const std::string& getFaultCode() const { return faultCode_; }
    // MS932.
    const std::string& getMessage() const { return message_; }
    // "ok" or "ng". The HTTP status is the base class's (reach it through a
    // Poco::Net::HTTPResponse reference).
    const std::string& getStatus() const { return status_; }
    using Poco::Net::HTTPResponse::setStatus;
    void setStatus(const std::string& status) { status_ = status; }
    // REQUIRES: `message` is MS932.
    void setMessage(const std::string& message) { message_ = message; }

    // UTF-8 to MS932; empty gives empty.
    static std::string toMs932(const std::string& text);

  protected:
    // Reads what the action returns from `body`, the soap:Body element of a reply without a
    // fault; true when the reply held what the class expects. Called at most once per reply.
    // May throw std::logic_error or boost::bad_lexical_cast for a reply it cannot read.
    virtual bool parse(Poco::XML::Node* body) = 0;

  private:
    // Reads a fault element into the fault code and message; false when its code or
    // diagnosis is missing.
    bool readFault(const Poco::XML::Element& fault);
    // `parse` with the refusals of its readers turned into false.
    bool parseBody(Poco::XML::Node* body);

    std::string responseBody_;
    std::string faultCode_;
    std::string message_;
    std::string status_;
};

}  // namespace Qmsy::API
