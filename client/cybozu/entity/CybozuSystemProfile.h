// The site-wide schedule settings, read from a "system_profile" element.
#pragma once

#include <Poco/DOM/Node.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Qmsy::Entity {

// A plain value; every field is an attribute of the element. Texts are UTF-8.
class CybozuSystemProfile {
  public:
    // The profile of the element `node` (an element, never null), read by the rules of
    // CybozuPersonalProfile::parse. Throws boost::bad_lexical_cast for a number that does
    // not convert.
    static std::shared_ptr<CybozuSystemProfile> parse(Poco::XML::Node* node);

    const std::string& getPlanMenu() const { return planMenu_; }
    uint32_t getEventReserveUnit() const { return eventReserveUnit_; }
    uint32_t getEventRepeatMaxTime() const { return eventRepeatMaxTime_; }
    bool isRegisterPrivateEvent() const { return registerPrivateEvent_; }
    bool isShowMemo() const { return showMemo_; }
    bool isShowPrivateEvent() const { return showPrivateEvent_; }
    bool isShowGroupEvent() const { return showGroupEvent_; }
    bool isShowHoliday() const { return showHoliday_; }

  private:
    std::string planMenu_;
    uint32_t eventReserveUnit_ = 0;
    uint32_t eventRepeatMaxTime_ = 0;
    bool registerPrivateEvent_ = false;
    bool showMemo_ = false;
    bool showPrivateEvent_ = false;
    bool showGroupEvent_ = false;
    bool showHoliday_ = false;
};

}  // namespace Qmsy::Entity
