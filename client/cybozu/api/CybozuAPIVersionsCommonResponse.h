// The reply to a versions listing: one attribute of every item element.
#pragma once

#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// Collects the attribute `attributeName` of every element whose qualified name is
// `itemName`, at any depth below the body, in document order.
class CybozuAPIVersionsCommonResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIVersionsCommonResponse(const std::string& itemName, const std::string& attributeName);
    ~CybozuAPIVersionsCommonResponse() override;

    // The collected values; a missing attribute gives an empty entry.
    const std::vector<std::string>& getIds() const { return ids_; }

  protected:
    // Always true: a reply without items is an empty listing.
    bool parse(Poco::XML::Node* body) override;

  private:
    std::vector<std::string> ids_;
    std::string itemName_;
    std::string attributeName_;
};

}  // namespace Qmsy::API
