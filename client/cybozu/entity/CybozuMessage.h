// A message thread of the Cybozu message service, with its addressees and content.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <memory>
#include <string>
#include <vector>

#include "client/tamber/entity/HvTUser.h"

namespace Qmsy::Entity {

// A new thread ("create_thread") as it is written to the peer; never read back. Texts are
// UTF-8: whoever fills a message converts MS932 texts first. Addresses and the content are
// shared through their pointers.
class CybozuMessage {
  public:
    // One addressee: the peer's user id and the user's name.
    class Address {
      public:
        const std::string& getUserId() const { return userId_; }
        void setUserId(const std::string& value) { userId_ = value; }
        const std::string& getName() const { return name_; }
        void setName(const std::string& value) { name_ = value; }
        bool isDeleted() const { return deleted_; }
        void setDeleted(bool value) { deleted_ = value; }
        bool isConfirmed() const { return confirmed_; }
        void setConfirmed(bool value) { confirmed_ = value; }

        // A new "addressee" element of `document`, not attached, with every attribute set
        // (flags "true" or "false").
        Poco::AutoPtr<Poco::XML::Element> toXML(Poco::XML::Document& document) const;

      private:
        std::string userId_;
        std::string name_;
        bool deleted_ = false;
        bool confirmed_ = false;
    };

    // The thread's body: plain text and HTML, both written as attributes.
    class Content {
      public:
        const std::string& getBody() const { return body_; }
        void setBody(const std::string& value) { body_ = value; }
        const std::string& getHtmlBody() const { return htmlBody_; }
        void setHtmlBody(const std::string& value) { htmlBody_ = value; }

        // A new "content" element of `document`, not attached, with "body" and "html_body".
        Poco::AutoPtr<Poco::XML::Element> toXML(Poco::XML::Document& document) const;

      private:
        std::string body_;
        std::string htmlBody_;
    };

    // Id and version "-1" (a new thread), no subject, the flags false, no addressees and a
    // new empty content.
    CybozuMessage();

    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    const std::string& getVersion() const { return version_; }
    void setVersion(const std::string& value) { version_ = value; }
    const std::string& getSubject() const { return subject_; }
    void setSubject(const std::string& value) { subject_ = value; }
    bool isConfirm() const { return confirm_; }
    void setConfirm(bool value) { confirm_ = value; }
    bool isSnapshot() const { return snapshot_; }
    void setSnapshot(bool value) { snapshot_ = value; }
    bool isDraft() const { return isDraft_; }
    void setDraft(bool value) { isDraft_ = value; }

    // The message's own content object (changes through it change the message).
    std::shared_ptr<Content> getContent() const { return content_; }
    // A copy of the list; the copy shares the address objects.
    std::vector<std::shared_ptr<Address>> getAddresses() const { return addressees_; }
    void addAddress(const std::shared_ptr<Address>& address);
    // Appends an address with the user's id and name (UTF-8), deleted and confirmed false.
    void addAddressee(const HvTUser& user);
    void clearAddresses();

    // A new "thread" element of `document`, not attached: "id", "version", "subject",
    // "confirm", "snapshot", "is_draft", then one "addressee" per address in order and the
    // "content" element.
    Poco::AutoPtr<Poco::XML::Element> toXML(Poco::XML::Document& document) const;

  private:
    std::string id_;
    std::string version_;
    std::string subject_;
    bool confirm_ = false;
    bool snapshot_ = false;
    bool isDraft_ = false;
    std::vector<std::shared_ptr<Address>> addressees_;
    std::shared_ptr<Content> content_;
};

}  // namespace Qmsy::Entity
