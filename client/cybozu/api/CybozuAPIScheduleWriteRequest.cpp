/*
 * Holds what every schedule write request shares: the event, plus an occurrence type and date
 * converted once in the constructor from the caller's kind and compact date. Subclasses read these
 * through the getters to build action names and parameters. The default parameters name the event
 * by id, adding an operation element for repeating events.
 */
#include "client/cybozu/api/CybozuAPIScheduleWriteRequest.h"

#include <utility>

#include "client/cybozu/detail/ParameterWriting.h"
#include "client/tamber/api/HvTAPIConstants.h"

namespace Qmsy::API {

namespace {

const char* const WHOLE_EVENT_TYPE = "all";

// Maps the caller's modify kind onto the type the server expects. An unknown kind yields an empty
// type, which isWholeEvent treats as not whole.
std::string occurrenceType(const std::string& kind) {
    if (kind == HvTAPIConstants::MODIFY_KIND_ALL) {
        return WHOLE_EVENT_TYPE;
    }
    if (kind == HvTAPIConstants::MODIFY_KIND_AFTER) {
        return "after";
    }
    if (kind == HvTAPIConstants::MODIFY_KIND_THIS) {
        return "this";
    }
    return std::string();
}

std::string occurrenceDate(const std::string& date) {
    if (date.empty()) {
        return date;
    }
    // "12345678" becomes "1234-56-78", and a seven-character input yields a one-character day.
    // Inputs of one to five characters make substr throw, since a start position past the end is
    // out of range.
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

}  // namespace

CybozuAPIScheduleWriteRequest::CybozuAPIScheduleWriteRequest(
    const Qmsy::Entity::HvTUser& user, std::shared_ptr<Qmsy::Entity::CybozuSchedule> schedule,
    const std::string& kind, const std::string& date)
    : CybozuAPIBaseRequest(user),
      schedule_(std::move(schedule)),
      type_(occurrenceType(kind)),
      date_(occurrenceDate(date)) {}

CybozuAPIScheduleWriteRequest::~CybozuAPIScheduleWriteRequest() = default;

bool CybozuAPIScheduleWriteRequest::isWholeEvent() const {
    // Comparing against the same constant that occurrenceType returns keeps the two in step.
    return type_ == WHOLE_EVENT_TYPE;
}

int CybozuAPIScheduleWriteRequest::apiType() const {
    return 1;
}

void CybozuAPIScheduleWriteRequest::writeParameters(Poco::AutoPtr<Poco::XML::Document>& document,
                                                    Poco::AutoPtr<Poco::XML::Element>& parameters) {
    if (!schedule_->isRepeat()) {
        detail::appendTextElement(*document, *parameters, "event_id", schedule_->getId());
        return;
    }
    Poco::AutoPtr<Poco::XML::Element> operation = document->createElement("operation");
    operation->setAttribute("event_id", schedule_->getId());
    operation->setAttribute("type", type_);
    operation->setAttribute("date", date_);
    parameters->appendChild(operation);
}

}  // namespace Qmsy::API
