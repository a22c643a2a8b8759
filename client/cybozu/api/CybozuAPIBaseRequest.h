// The request every Cybozu Office SOAP call is made of: URI, header fields and envelope.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/Net/HTTPRequest.h>

#include <string>

#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::API {

// One POST to "ag.cgi" carrying a SOAP 1.2 envelope signed with the user's login id and
// password (a WS-Security user token), a timestamp and a WS-Addressing action. A subclass
// names its service (`apiType`), its action (`actionName`), whether it enters something new
// (`entersNew`) and writes its parameters (`writeParameters`); everything else is written
// here. A request serves one exchange.
class CybozuAPIBaseRequest : public Poco::Net::HTTPRequest {
  public:
    // Host part of every service namespace URI ("<host>/base/2008" and so on).
    static const std::string NAMESPACE_HOST;
    // The SOAP 1.2 envelope's namespace, of the envelope written here and of the replies read.
    static constexpr const char* SOAP_NAMESPACE = "http://www.w3.org/2003/05/soap-envelope";
    // Number of rows of the service table: `apiType` runs from 0 to SERVICE_COUNT - 1.
    static constexpr int SERVICE_COUNT = 12;

    // Keeps a copy of `user`, whose login id and password (MS932) sign the envelope.
    explicit CybozuAPIBaseRequest(const Qmsy::Entity::HvTUser& user);
    ~CybozuAPIBaseRequest() override;

    // Sets method POST, the URI "<BASE_PATH>/ag.cgi?page=<page name>" (BASE_PATH of the INI
    // file's SETTINGS, "/cgi-bin/cbag" when empty), the header fields and Content-Length, and
    // writes the envelope (UTF-8) into the request body, with fresh timestamps on every call.
    // Throws std::invalid_argument (MS932 message) for an `apiType` outside the table, before
    // anything is set; std::runtime_error when a timestamp cannot be formatted;
    // boost::filesystem::filesystem_error when the install tree cannot be made.
    void build();

    // The envelope written by the last `build`; empty before.
    const std::string& getRequestBody() const { return requestBody_; }
    const Qmsy::Entity::HvTUser& getUser() const { return user_; }

    // The page name ("PApiBase") and the namespace URI of the row `apiType` of the service
    // table. Throw std::invalid_argument (MS932 message "不正な引数が指定されています") for a row
    // outside 0 to SERVICE_COUNT - 1.
    const std::string& pageName() const;
    const std::string& serviceNamespace() const;

    // The row of the request's service in the service table.
    virtual int apiType() const = 0;
    // The SOAP action: the "action" header field, the WS-Addressing Action and the tag of the
    // body's action element.
    virtual std::string actionName() const = 0;
    // Whether the request enters something new (an event, a message thread), which a second
    // sending that Cybozu Office carries out would enter twice: such a request goes on a new
    // connection and is never sent again. A read, a change, a removal or a leave comes to the
    // same when it comes twice, and is sent once more when it failed on a kept-alive
    // connection before any byte of its reply came.
    virtual bool entersNew() const = 0;

    // MS932 to UTF-8; empty gives empty.
    static std::string fromMs932(const std::string& text);

  protected:
    // Appends the action's parameter elements, created through `document`, to `parameters`
    // (the "parameters" element, in no namespace); touches nothing else. Texts held in MS932
    // are converted with fromMs932 first.
    virtual void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                 Poco::AutoPtr<Poco::XML::Element>& parameters) = 0;

  private:
    // The serialized envelope with the action's parameters.
    std::string writeEnvelope();

    Qmsy::Entity::HvTUser user_;
    std::string requestBody_;
};

}  // namespace Qmsy::API
