// The message service's creation of a message thread.
#pragma once

#include <memory>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/entity/CybozuMessage.h"

namespace Qmsy::API {

// "MessageCreateThreads" with one new thread, posted in the name of the request's user.
class CybozuAPIMessageEntryRequest : public CybozuAPIBaseRequest {
  public:
    // Shares `message` with the caller; it is read when the request is built.
    // REQUIRES: `message` is not null.
    CybozuAPIMessageEntryRequest(const Qmsy::Entity::HvTUser& user,
                                 std::shared_ptr<Qmsy::Entity::CybozuMessage> message);
    ~CybozuAPIMessageEntryRequest() override;

    // 5, the message service.
    int apiType() const override;
    std::string actionName() const override;
    // A new thread.
    bool entersNew() const override { return true; }

  protected:
    // One "create_thread" element holding the message's "thread" element.
    void writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                         Poco::AutoPtr<Poco::XML::Element>& parameters) override;

  private:
    std::shared_ptr<Qmsy::Entity::CybozuMessage> message_;
};

}  // namespace Qmsy::API
