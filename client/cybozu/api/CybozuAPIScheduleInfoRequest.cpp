/*
 * Builds a read of events either by id or by time period. Which constructor was used decides both
 * the action and the parameters, through whether eventIds_ is empty. The period constructor leaves
 * eventIds_ empty; the id constructors leave start_ and end_ default-constructed.
 */
#include "client/cybozu/api/CybozuAPIScheduleInfoRequest.h"

#include <cstdio>

#include "client/cybozu/detail/ParameterWriting.h"

namespace Qmsy::API {

CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user,
                                                           const iCal::CICalendarDateTime& start,
                                                           const iCal::CICalendarDateTime& end)
    : CybozuAPIBaseRequest(user), start_(start), end_(end) {}

// An empty set falls back to a period request with default-constructed start and end.
CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user,
                                                           const std::set<std::string>& eventIds)
    : CybozuAPIBaseRequest(user), eventIds_(eventIds) {}

// Even an empty eventId makes a one-element set, so this always reads by id.
CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Qmsy::Entity::HvTUser& user,
                                                           const std::string& eventId)
    : CybozuAPIBaseRequest(user), eventIds_{eventId} {}

CybozuAPIScheduleInfoRequest::~CybozuAPIScheduleInfoRequest() = default;

int CybozuAPIScheduleInfoRequest::apiType() const {
    return 1;
}

std::string CybozuAPIScheduleInfoRequest::actionName() const {
    return eventIds_.empty() ? "ScheduleGetEvents" : "ScheduleGetEventsById";
}

std::string CybozuAPIScheduleInfoRequest::periodText(const iCal::CICalendarDateTime& value) {
    char text[128];
    // %4d pads with spaces rather than zeros: year 7, month 3, day 5, 9:07:00 gives "
    // 7-03-05T09:07:00Z".
    std::snprintf(text, sizeof text, "%4d-%02d-%02dT%02d:%02d:%02dZ", value.year, value.month,
                  value.day, value.hours, value.minutes, value.seconds);
    return text;
}

void CybozuAPIScheduleInfoRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                   Poco::AutoPtr<Poco::XML::Element>& parameters) {
    // Ids take precedence; a request holding ids never writes the period attributes.
    if (!eventIds_.empty()) {
        detail::appendTextElements(*document, *parameters, "event_id", eventIds_);
        return;
    }
    parameters->setAttribute("start", periodText(start_));
    parameters->setAttribute("end", periodText(end_));
}

}  // namespace Qmsy::API
