// Fuzz target: reading a Cybozu SOAP reply, from the envelope and the fault down to the
// login lookup, the versions listing, the directory, profile, schedule and schedule-write
// replies and the entity readers; and the masking of a traced request body. Only the XML
// library's exceptions may leave a reply's reading; the masking throws nothing.
#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/cybozu/api/CybozuAPIAuthResponse.h"
#include "client/cybozu/api/CybozuAPIGroupsInfoResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleEntryResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleInfoResponse.h"
#include "client/cybozu/api/CybozuAPIScheduleProfileResponse.h"
#include "client/cybozu/api/CybozuAPIUsersCountResponse.h"
#include "client/cybozu/api/CybozuAPIUsersInfoResponse.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonResponse.h"
#include "client/cybozu/detail/PasswordMask.h"
#include "client/cybozu/entity/CybozuPersonalProfile.h"
#include "client/cybozu/entity/CybozuSchedule.h"
#include "client/cybozu/entity/CybozuSchedules.h"
#include "client/cybozu/entity/CybozuSystemProfile.h"

namespace {

using Qmsy::Entity::CybozuSchedule;

// Reads every schedule and profile element of the body, then uses each schedule the way the
// client does: dates through their converting getters, a clone, the log text, the XML form.
class EntityReader : public Qmsy::API::CybozuAPIBaseResponse {
  protected:
    bool parse(Poco::XML::Node* body) override {
        Qmsy::Entity::CybozuSchedules list;
        Poco::XML::NodeIterator elements(body, Poco::XML::NodeFilter::SHOW_ELEMENT);
        for (Poco::XML::Node* node = elements.nextNode(); node != nullptr;
             node = elements.nextNode()) {
            if (node->nodeName() == "schedule_event") {
                const auto schedule = CybozuSchedule::parse(node);
                use(*schedule->clone());
                list.add(schedule);
            } else if (node->nodeName() == "personal_profile") {
                Qmsy::Entity::CybozuPersonalProfile::parse(node);
            } else if (node->nodeName() == "system_profile") {
                Qmsy::Entity::CybozuSystemProfile::parse(node);
            }
        }
        return !list.getSchedules().empty();
    }

  private:
    static void use(const CybozuSchedule& schedule) {
        std::string dates;
        for (const auto& datetime : schedule.getDatetimes()) {
            dates += datetime->getStart() + datetime->getEnd();
        }
        for (const auto& date : schedule.getDates()) {
            dates += date->getStart() + date->getEnd();
        }
        if (const auto& info = schedule.getRepeatInfo()) {
            if (const auto& condition = info->getCondition()) {
                dates += condition->getStartDate() + condition->getEndTime();
            }
            for (const auto& exclusion : info->getExclusiveDatetimes()) {
                dates += exclusion->getStart();
            }
        }
        for (const auto& follow : schedule.getFollows()) {
            dates += follow->getDate();
        }
        dates += schedule.toString(true);
        Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
        document->appendChild(schedule.toElement(*document, true));
    }
};

template <class Response>
void read(Response&& response, const std::string& reply) {
    try {
        response.parseEnvelope(reply);
    } catch (const Poco::Exception&) {
        // Not well-formed XML: the reading's one exception.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    read(Qmsy::API::CybozuAPIAuthResponse(), reply);
    read(Qmsy::API::CybozuAPIVersionsCommonResponse("user_item", "id"), reply);
    read(EntityReader(), reply);
    read(Qmsy::API::CybozuAPIUsersInfoResponse(), reply);
    read(Qmsy::API::CybozuAPIGroupsInfoResponse(), reply);
    read(Qmsy::API::CybozuAPIUsersCountResponse(), reply);
    read(Qmsy::API::CybozuAPIScheduleProfileResponse(), reply);
    read(Qmsy::API::CybozuAPIScheduleInfoResponse(true), reply);
    read(Qmsy::API::CybozuAPIScheduleEntryResponse(), reply);
    Qmsy::API::detail::maskPasswords(reply);
    return 0;
}
