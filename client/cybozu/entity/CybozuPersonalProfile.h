// A user's own schedule settings, read from a "personal_profile" element.
#pragma once

#include <Poco/DOM/Node.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Qmsy::Entity {

// A plain value; every field is an attribute of the element. Texts are UTF-8.
class CybozuPersonalProfile {
  public:
    // The profile of the element `node` (an element, never null). Flags are true only for
    // "1"; numbers are 0 when empty or missing, otherwise converted whole as unsigned 32-bit
    // values ("-1" gives 4294967295). Throws boost::bad_lexical_cast for a number that does
    // not convert.
    static std::shared_ptr<CybozuPersonalProfile> parse(Poco::XML::Node* node);

    uint32_t getStartTimeInDayview() const { return startTimeInDayview_; }
    uint32_t getEndTimeInDayview() const { return endTimeInDayview_; }
    bool isShowSunday() const { return showSunday_; }
    bool isShowEndTime() const { return showEndTime_; }
    const std::string& getPlanMenu() const { return planMenu_; }
    bool isNotifyMail() const { return notifyMail_; }
    bool isUserAddressMail() const { return isUserAddressMail_; }
    const std::string& getNotifyMailAddress() const { return notifyMailAddress_; }

  private:
    uint32_t startTimeInDayview_ = 0;
    uint32_t endTimeInDayview_ = 0;
    bool showSunday_ = false;
    bool showEndTime_ = false;
    std::string planMenu_;
    bool notifyMail_ = false;
    bool isUserAddressMail_ = false;
    std::string notifyMailAddress_;
};

}  // namespace Qmsy::Entity
