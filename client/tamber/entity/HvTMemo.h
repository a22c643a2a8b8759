// A memo entered in the groupware for some of its users.
#pragma once

#include <ostream>
#include <set>
#include <string>

namespace Qmsy::Entity {

// The fields of the groupware's memo form (UTF-8, as they are sent) and the memo id that
// the groupware gives back. A plain value.
class HvTMemo {
  public:
    HvTMemo();
    HvTMemo(const HvTMemo&) = default;
    HvTMemo& operator=(const HvTMemo&) = default;
    HvTMemo(HvTMemo&&) = default;
    HvTMemo& operator=(HvTMemo&&) = default;
    virtual ~HvTMemo();

    // Groupware user ids of the recipients, in ascending order.
    std::set<std::string> otherTo;

    // Set from the groupware's reply once the memo is entered.
    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    const std::string& getWhom() const { return whom_; }
    void setWhom(const std::string& value) { whom_ = value; }
    const std::string& getReqId() const { return reqId_; }
    void setReqId(const std::string& value) { reqId_ = value; }
    // The short request line.
    const std::string& getReqDetail() const { return reqDetail_; }
    void setReqDetail(const std::string& value) { reqDetail_ = value; }
    // The memo body.
    const std::string& getMemo() const { return memo_; }
    void setMemo(const std::string& value) { memo_ = value; }
    const std::string& getTel() const { return tel_; }
    void setTel(const std::string& value) { tel_ = value; }

  private:
    std::string id_;
    std::string whom_;
    std::string reqId_;
    std::string reqDetail_;
    std::string memo_;
    std::string tel_;
};

// "{id=.., whom=.., reqId=.., reqDetail=.., memo=.., tel=.., otherTo={a,b}}" with whom,
// reqDetail, memo and tel in MS932.
std::ostream& operator<<(std::ostream& os, const HvTMemo& memo);

}  // namespace Qmsy::Entity
