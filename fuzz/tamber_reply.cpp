// Fuzz target: reading the groupware's replies. The input is read as the JSON body of every
// reply the client reads (each schedule reply in its plain and multicmd forms, the listing in
// its collecting and deletion-date modes, the edit pages over the records just read), and as
// the output of the groupware's CGI program run locally: its header block, the log form of it
// and the body behind it. The readers promise not to throw on any reply.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "client/tamber/api/HvTAPIAuthResponse.h"
#include "client/tamber/api/HvTAPIGeneralSettingsResponse.h"
#include "client/tamber/api/HvTAPIGroupsInfoResponse.h"
#include "client/tamber/api/HvTAPIMemoEntryResponse.h"
#include "client/tamber/api/HvTAPISchUserAdditionalInfoResponse.h"
#include "client/tamber/api/HvTAPISchUserDeleteResponse.h"
#include "client/tamber/api/HvTAPISchUserEntryResponse.h"
#include "client/tamber/api/HvTAPISchUserInfoResponse.h"
#include "client/tamber/api/HvTAPISchedulesInfoResponse.h"
#include "client/tamber/api/HvTAPIUserInfoResponse.h"
#include "client/tamber/api/HvTAPIUsersCountResponse.h"
#include "client/tamber/api/HvTAPIUsersInfoResponse.h"
#include "client/tamber/detail/CgiReply.h"

namespace {

using namespace Qmsy::API;
using Qmsy::Entity::HvTSchedules;
using Qmsy::Entity::HvTSchUser;

// The synchronisation period the client reads schedules in.
constexpr char WINDOW_FIRST[] = "20240301";
constexpr char WINDOW_LAST[] = "20240630";

template <class Response>
void readPlain(const std::string& reply) {
    Response response;
    response.parse(reply);
}

// The records of a schedule read, one id asked for (the plain form) or several (multicmd).
std::map<std::string, HvTSchUser> readSchedules(const std::string& reply,
                                                const std::set<std::string>& ids) {
    HvTAPISchUserInfoResponse response;
    response.setRequestedIds(ids);
    response.setRepeatWindow(WINDOW_FIRST, WINDOW_LAST);
    response.parse(reply);
    for (const auto& entry : response.getSchedules()) {
        response.expandRepeatDates(entry.second);
    }
    return response.getSchedules();
}

void readListing(const std::string& reply, const std::map<std::string, HvTSchUser>& records) {
    HvTSchedules known;
    known.schedules = records;
    for (const auto& entry : records) {
        known.repeatedScheduleIds.insert(entry.first);
    }
    const struct {
        bool multicmd;
        bool withSettings;
        bool deleteDates;
        bool details;
    } modes[] = {
        {false, false, false, true},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const auto& mode : modes) {
        HvTAPISchedulesInfoResponse response;
        response.setSchedules(known);
        response.setMulticmd(mode.multicmd);
        response.setWithSettings(mode.withSettings);
        response.setDeleteDatesMode(mode.deleteDates);
        response.setReadDetails(mode.details);
        response.parse(reply);
    }
}

void readEditPages(const std::string& reply, std::map<std::string, HvTSchUser> records) {
    records["1"];
    records["2"];
    HvTAPISchUserAdditionalInfoResponse response;
    response.setSchedules(records);
    response.parse(reply);
}

void readReplies(const std::string& reply) {
    readPlain<HvTAPIAuthResponse>(reply);
    readPlain<HvTAPIGeneralSettingsResponse>(reply);
    readPlain<HvTAPIMemoEntryResponse>(reply);
    readPlain<HvTAPISchUserDeleteResponse>(reply);
    readPlain<HvTAPISchUserEntryResponse>(reply);
    readPlain<HvTAPIUserInfoResponse>(reply);
    readPlain<HvTAPIUsersCountResponse>(reply);
    readPlain<HvTAPIUsersInfoResponse>(reply);

    HvTAPIGroupsInfoResponse groups;
    groups.parse(reply);
    for (const auto& group : groups.getGroups()) {
        group.toJSON();
    }

    readSchedules(reply, {"1"});
    const auto records = readSchedules(reply, {"1", "2", "30"});
    readListing(reply, records);
    readEditPages(reply, records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    readReplies(input);

    Qmsy::API::detail::maskedBodyForLog(input);
    Qmsy::API::detail::CgiReply reply;
    if (Qmsy::API::detail::readCgiReply(input, reply)) {
        Qmsy::API::detail::maskedForLog(reply);
        readPlain<HvTAPIAuthResponse>(reply.body);
    }
    return 0;
}
