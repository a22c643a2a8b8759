// The reply to the reading of one user: name and administrator level.
#pragma once

#include <Poco/DOM/Node.h>

#include <string>

#include "client/cybozu/api/CybozuAPIBaseResponse.h"

namespace Qmsy::API {

// Reads the first "user" at "base:BaseGetUsersByIdResponse/returns/user". The level is "1"
// when the user's login name is listed in the setting ADMINISTRATORS (section SETTINGS of
// the INI file, read anew for every reply: MS932 login names separated by bare commas),
// "0" otherwise.
class CybozuAPIUserInfoResponse : public CybozuAPIBaseResponse {
  public:
    CybozuAPIUserInfoResponse();
    ~CybozuAPIUserInfoResponse() override;

    // UTF-8 as received; empty until a reply named a user.
    const std::string& getName() const { return name_; }
    const std::string& getLevel() const { return level_; }

    // Whether the "login_name" of the user element `user`, in MS932, equals a non-empty
    // piece of ADMINISTRATORS cut at its commas (blanks kept).
    static bool isAdministrator(const Poco::XML::Node* user);

  protected:
    // False when there is no user element.
    bool parse(Poco::XML::Node* body) override;

  private:
    std::string name_;
    std::string level_;
};

}  // namespace Qmsy::API
