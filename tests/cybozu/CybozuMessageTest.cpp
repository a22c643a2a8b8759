#include "client/cybozu/entity/CybozuMessage.h"

#include <gtest/gtest.h>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "tests/cybozu/CybozuFixture.h"

namespace {

using Qmsy::Entity::CybozuMessage;

Qmsy::Entity::HvTUser addressee(const std::string& id, const std::string& name) {
    Qmsy::Entity::HvTUser user;
    user.setId(id);
    user.setName(name);
    return user;
}

// toXML needs the owning document to create its nodes. The element is appended as the document
// element so writeXml renders a whole document that parseXml can read back.
std::string written(const CybozuMessage& message) {
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
    Poco::AutoPtr<Poco::XML::Element> thread = message.toXML(*document);
    document->appendChild(thread);
    return QmsyTest::writeXml(document);
}

TEST(CybozuMessageTest, NewMessageWritesANewThreadWithAnEmptyContent) {
    const auto document = QmsyTest::parseXml(written(CybozuMessage()));
    const Poco::XML::Element* thread = document->documentElement();
    EXPECT_EQ("thread", thread->nodeName());
    // hasAttribute is checked as well as the value, because getAttribute gives "" for an absent
    // attribute too, so "subject" could not otherwise be told apart from a missing one.
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"id", "-1"},
                                      {"version", "-1"},
                                      {"subject", ""},
                                      {"confirm", "false"},
                                      {"snapshot", "false"},
                                      {"is_draft", "false"}}) {
        EXPECT_TRUE(thread->hasAttribute(name)) << name;
        EXPECT_EQ(value, thread->getAttribute(name)) << name;
    }
    const Poco::XML::Element* content = thread->getChildElement("content");
    ASSERT_NE(nullptr, content);
    // Both body attributes are written even when no text was set.
    EXPECT_TRUE(content->hasAttribute("body") && content->hasAttribute("html_body"));
    EXPECT_EQ(nullptr, thread->getChildElement("addressee"));
    // The content element comes first among the thread's children.
    EXPECT_EQ(content, thread->firstChild());
}

TEST(CybozuMessageTest, PartsAreSharedAndClearingDropsTheAddressees) {
    CybozuMessage message;
    message.getContent()->setBody("via pointer");
    message.addAddressee(addressee("2", "A"));
    // The copied list still holds the same addressee objects, so setConfirmed on the copy's first
    // entry shows through the message.
    const auto copy = message.getAddresses();
    copy.front()->setConfirmed(true);
    EXPECT_EQ("via pointer", message.getContent()->getBody());
    EXPECT_TRUE(message.getAddresses().front()->isConfirmed());
    message.clearAddresses();
    EXPECT_TRUE(message.getAddresses().empty());
    // After clearing, the written thread carries no addressee element at all.
    EXPECT_EQ(std::string::npos, written(message).find("addressee"));
}

// The message service's thread entry, as the client sends it.
class ThreadRequest : public Qmsy::API::CybozuAPIBaseRequest {
  public:
    // The message is held by shared pointer and only turned into XML when the request is built, so
    // changes made after construction are still sent.
    ThreadRequest(const Qmsy::Entity::HvTUser& user, std::shared_ptr<CybozuMessage> message)
        : CybozuAPIBaseRequest(user), message_(std::move(message)) {}
    int apiType() const override { return 5; }
    std::string actionName() const override { return "MessageCreateThreads"; }
    bool entersNew() const override { return true; }

  protected:
    // The parameters end up as create_thread > thread, with the thread created in the request's
    // own document.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override {
        Poco::AutoPtr<Poco::XML::Element> create = document->createElement("create_thread");
        parameters->appendChild(create);
        create->appendChild(message_->toXML(*document));
    }

  private:
    std::shared_ptr<CybozuMessage> message_;
};

// parse accepts any body, so the test's "ok" depends only on the exchange and the envelope, not on
// what the reply contains.
class AnyReply : public Qmsy::API::CybozuAPIBaseResponse {
  protected:
    bool parse(Poco::XML::Node*) override { return true; }
};

class CybozuMessageStandinTest : public QmsyTest::CybozuTest {};

TEST_F(CybozuMessageStandinTest, ThreadIsReadBackAsWritten) {
    auto message = std::make_shared<CybozuMessage>();
    // "&" and "<" in the subject check that escaping survives the round trip.
    message->setSubject("設定 & <確認>");
    // A newline, a tab and quotes in the body; in an XML attribute value the newline and tab must
    // be escaped, or the parser normalises them to spaces.
    message->getContent()->setBody("一行目\n二行目\tタブ \"引用\"");
    message->addAddressee(addressee("2", "山田 太郎"));
    message->addAddressee(addressee("3", "山田 三郎"));
    // Sent as admin, the seed's user 1, which is why the stored sender below is "1".
    ThreadRequest request(QmsyTest::cybozuUser("admin", "admin-pass"), message);
    AnyReply response;
    standin().exchange(request, response);
    ASSERT_EQ("ok", response.getStatus()) << response.getMessage();

    picojson::value state;
    ASSERT_TRUE(picojson::parse(state, standin().tool({"show"})).empty());
    const picojson::object& thread = state.get("messages.json")
                                         .get("threads")
                                         .get<picojson::array>()
                                         .at(0)
                                         .get<picojson::object>();
    const picojson::value& attributes = thread.at("attributes");
    EXPECT_EQ("設定 & <確認>", attributes.get("subject").get<std::string>());
    EXPECT_EQ("-1", attributes.get("id").get<std::string>());
    EXPECT_EQ("false", attributes.get("is_draft").get<std::string>());
    EXPECT_EQ("一行目\n二行目\tタブ \"引用\"", thread.at("content").get("body").get<std::string>());
    // Only the plain body was set, so html_body comes back empty.
    EXPECT_EQ("", thread.at("content").get("html_body").get<std::string>());
    const picojson::array& addressees = thread.at("addressees").get<picojson::array>();
    ASSERT_EQ(2u, addressees.size());
    EXPECT_EQ("2", addressees[0].get("user_id").get<std::string>());
    EXPECT_EQ("山田 三郎", addressees[1].get("name").get<std::string>());
    EXPECT_EQ("false", addressees[1].get("deleted").get<std::string>());
    EXPECT_EQ("false", addressees[1].get("confirmed").get<std::string>());
    EXPECT_EQ("1", thread.at("sender").get<std::string>());
}

}  // namespace
