// The groupware's schedule read request: full records of schedules by id.
#pragma once

#include <set>
#include <string>

#include "client/tamber/api/HvTAPIBaseRequest.h"

namespace Qmsy::API {

// "schref" to the groupware's API program, for one schedule in the plain form or for
// several in one multicmd envelope.
class HvTAPISchUserInfoRequest : public HvTAPIBaseRequest {
  public:
    HvTAPISchUserInfoRequest();
    ~HvTAPISchUserInfoRequest() override;

    // Sets the session cookie. One id: "cmd=schref", the session suffix and "sid". Any other
    // number: the multicmd envelope with one schref command per id in ascending text order
    // (numbered from 0), then the session suffix. Sets Content-Length.
    std::string buildBody(const std::string& rssId, const std::string& sToken,
                          const std::set<std::string>& ids);
};

}  // namespace Qmsy::API
