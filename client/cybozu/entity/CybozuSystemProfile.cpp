/*
 * Builds a system profile from the attributes of one element. plan_menu is copied as text, the two
 * limits are read through numberAttribute, and the five switches are read through flagAttribute;
 * all three helpers come from the detail headers.
 */
#include "client/cybozu/entity/CybozuSystemProfile.h"

#include "client/cybozu/detail/DomLookup.h"
#include "client/cybozu/detail/ProfileAttributes.h"

namespace Qmsy::Entity {

std::shared_ptr<CybozuSystemProfile> CybozuSystemProfile::parse(Poco::XML::Node* node) {
    using namespace Qmsy::API::detail;
    auto profile = std::make_shared<CybozuSystemProfile>();
    profile->planMenu_ = attributeOf(node, "plan_menu");
    profile->eventReserveUnit_ = numberAttribute(node, "event_reserve_unit");
    profile->eventRepeatMaxTime_ = numberAttribute(node, "event_repeat_max_time");
    profile->registerPrivateEvent_ = flagAttribute(node, "register_private_event");
    profile->showMemo_ = flagAttribute(node, "show_memo");
    profile->showPrivateEvent_ = flagAttribute(node, "show_private_event");
    profile->showGroupEvent_ = flagAttribute(node, "show_group_event");
    profile->showHoliday_ = flagAttribute(node, "show_holiday");
    return profile;
}

}  // namespace Qmsy::Entity
