/*
 * Builds a CybozuPersonalProfile from the attributes of one element: each number, flag and text
 * field goes through its own lookup helper, and the fields are filled in the order they are
 * declared.
 */
#include "client/cybozu/entity/CybozuPersonalProfile.h"

#include "client/cybozu/detail/DomLookup.h"
#include "client/cybozu/detail/ProfileAttributes.h"

namespace Qmsy::Entity {

std::shared_ptr<CybozuPersonalProfile> CybozuPersonalProfile::parse(Poco::XML::Node* node) {
    using namespace Qmsy::API::detail;
    auto profile = std::make_shared<CybozuPersonalProfile>();
    // A number that does not convert throws here, so parse returns no partly filled profile.
    profile->startTimeInDayview_ = numberAttribute(node, "start_time_in_dayview");
    profile->endTimeInDayview_ = numberAttribute(node, "end_time_in_dayview");
    profile->showSunday_ = flagAttribute(node, "show_sunday");
    profile->showEndTime_ = flagAttribute(node, "show_end_time");
    profile->planMenu_ = attributeOf(node, "plan_menu");
    profile->notifyMail_ = flagAttribute(node, "notify_mail");
    profile->isUserAddressMail_ = flagAttribute(node, "is_user_address_mail");
    profile->notifyMailAddress_ = attributeOf(node, "notify_mail_address");
    return profile;
}

}  // namespace Qmsy::Entity
