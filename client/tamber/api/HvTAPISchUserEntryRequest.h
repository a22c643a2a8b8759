// The groupware's schedule entry request: a new schedule, or a change of one.
#pragma once

#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/entity/HvTSchUser.h"

namespace Qmsy::API {

// "schcmdentry" to the groupware's API program: the registration form of a whole schedule
// record.
class HvTAPISchUserEntryRequest : public HvTAPIBaseRequest {
  public:
    HvTAPISchUserEntryRequest();
    ~HvTAPISchUserEntryRequest() override;

    // Sets the session cookie. The body is "cmd=schcmdentry", the session suffix and the
    // form fields of `schedule`, each value (list elements and visitor keys included)
    // encoded; a field whose condition does not hold is left out. `isNew` false adds the
    // schedule id and, for a repeating schedule, "modkind" `modifyKind` ("1", "2" or "3")
    // with "seldate" `day` for the kinds "1" and "2". `newInterface` (groupware 2.5 and
    // later) sends the disclosure as "public_level" (with "permit_user"), otherwise as
    // "level". `openPerm` other than "1" sends an empty public level, and level "0" for a
    // secret one, in place of a restricted disclosure. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const Qmsy::Entity::HvTSchUser& schedule, bool isNew, bool newInterface,
                          const std::string& openPerm, const std::string& modifyKind,
                          const std::string& day);
};

}  // namespace Qmsy::API
