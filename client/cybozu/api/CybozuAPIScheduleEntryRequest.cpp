/*
 * Chooses between adding and modifying an event, and writes the full event into the parameters
 * instead of a reference to it. isAddition drives both the action name and the parameter shape, so
 * actionName, entersNew and writeParameters agree only while they share that one test.
 */
#include "client/cybozu/api/CybozuAPIScheduleEntryRequest.h"

namespace Qmsy::API {

CybozuAPIScheduleEntryRequest::~CybozuAPIScheduleEntryRequest() = default;

bool CybozuAPIScheduleEntryRequest::isAddition() const {
    return getSchedule()->getId() == Qmsy::Entity::CybozuSchedule::NEW_EVENT_ID;
}

std::string CybozuAPIScheduleEntryRequest::actionName() const {
    if (isAddition()) {
        return "ScheduleAddEvents";
    }
    return getSchedule()->isRepeat() ? "ScheduleModifyRepeatEvents" : "ScheduleModifyEvents";
}

bool CybozuAPIScheduleEntryRequest::entersNew() const {
    // With a repeating event, types "this" and "after" enter new, and so does an empty type from
    // an unknown kind; only type "all" does not.
    return isAddition() || (getSchedule()->isRepeat() && !isWholeEvent());
}

void CybozuAPIScheduleEntryRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                    Poco::AutoPtr<Poco::XML::Element>& parameters) {
    Poco::AutoPtr<Poco::XML::Element> event = getSchedule()->toElement(*document, false);
    if (isAddition() || !getSchedule()->isRepeat()) {
        parameters->appendChild(event);
        return;
    }
    Poco::AutoPtr<Poco::XML::Element> operation = document->createElement("operation");
    operation->setAttribute("type", getType());
    operation->setAttribute("date", getDate());
    operation->appendChild(event);
    parameters->appendChild(operation);
}

}  // namespace Qmsy::API
