/*
 * Builds the client from the INI file's connection settings: it opens a local or host transport,
 * applies the timeout and proxy, and computes the synchronisation period. Each end of the period
 * is a month offset from today's UTC date, held both as a date and as a day number. The period
 * checks compare an event's or occurrence's day numbers against those two numbers, both ends
 * included. The schedule cache stores clones and hands out clones, so a caller never shares the
 * cached object. It also records the ids of events removed as a whole.
 */
#include "client/cybozu/CybozuAPIClient.h"

#include <Poco/Timespan.h>

#include <boost/lexical_cast.hpp>

#include "client/tamber/HvTLocalSession.h"
#include "client/tamber/SyncPeriod.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "net/CleartextWarning.h"
#include "net/SettingUri.h"
#include "runtime/Constants.h"
#include "runtime/DecimalText.h"
#include "runtime/Logger.h"
#include "store/Clock.h"
#include "store/PathResolver.h"

namespace Qmsy::API {

namespace {

namespace Const = Qmsy::Const;
using Qmsy::Entity::CybozuSchedule;

using namespace Outbound::ConnectionKeys;

// Labels of the settings' debug lines, which name the edition's INI file.
const char* const LABEL = "pmsy.ini [SETTINGS]";
const char* const HOST_URI_INVALID = "pmsy.ini [SETTINGS]HOST_URI is invalid.: ";
const char* const CLEARTEXT = ": no TLS to another machine; the credentials travel in clear.";

// The keys of one end of the period, in the order they are read; every one counts months.
const std::initializer_list<const char*> BEGIN_KEYS = {
    Const::SYNCHRONIZE_PERIOD_DAY_BEGIN, Const::SYNCRONIZE_PERIOD_DAY_BEGIN,
    Const::SYNCHRONIZE_PERIOD_BEGIN, Const::SYNCRONIZE_PERIOD_BEGIN};
// The end's keys, read in the same order as BEGIN_KEYS.
const std::initializer_list<const char*> END_KEYS = {
    Const::SYNCHRONIZE_PERIOD_DAY_END, Const::SYNCRONIZE_PERIOD_DAY_END,
    Const::SYNCHRONIZE_PERIOD_END, Const::SYNCRONIZE_PERIOD_END};

}  // namespace

// The order matters: the transport must exist before its timeout is set, and takeSettings fills
// apiWait_ and apiLoopNum_ before they are logged.
CybozuAPIClient::CybozuAPIClient() {
    const Outbound::ConnectionSettings settings =
        Outbound::ConnectionSettings::read(PathResolver::getPath(PathType::INI_FILE));
    openTransport(settings);
    takeSettings(settings);
    Logger::debug(std::string(LABEL) + API_WAIT + ": " + std::to_string(apiWait_));
    Logger::debug(std::string(LABEL) + API_LOOP_NUM + ": " + std::to_string(apiLoopNum_));
    // The timeout is whole seconds; the second Timespan argument is microseconds.
    transport().setTimeout(Poco::Timespan(settings.apiTimeout, 0));
    Logger::debug(std::string(LABEL) + API_TIMEOUT + ": " + std::to_string(settings.apiTimeout));
    takeProxy(settings);

    // Each end reads the clock at its own call. The day numbers derived here are what every period
    // check compares against.
    periodBegin_ = initPeriod("begin");
    periodBeginDate_ = SyncPeriod::dateNumber(periodBegin_);
    periodEnd_ = initPeriod("end");
    periodEndDate_ = SyncPeriod::dateNumber(periodEnd_);
    Logger::debug(std::string(LABEL) + Const::SYNCHRONIZE_PERIOD_DAY_BEGIN + ": " +
                  std::to_string(periodBeginDate_));
    Logger::debug(std::string(LABEL) + Const::SYNCHRONIZE_PERIOD_DAY_END + ": " +
                  std::to_string(periodEndDate_));
}

CybozuAPIClient::~CybozuAPIClient() = default;

bool CybozuAPIClient::openTransport(const Outbound::ConnectionSettings& settings) {
    Logger::debug(std::string(LABEL) + ACCESS_METHOD + ": " + settings.accessMethod);
    // Local access opens HvTLocalSession. No host URI is parsed or logged and no cleartext check
    // is made.
    if (settings.isLocal()) {
        useTransport(std::make_unique<HvTLocalSession>());
        return true;
    }
    // Only the uriForLog form of HOST_URI reaches the log.
    const std::string shown = Outbound::uriForLog(settings.hostUri);
    Logger::debug(std::string(LABEL) + HOST_URI + ": " + shown);
    if (!openHost(settings)) {
        Logger::error(HOST_URI_INVALID + shown);
        return false;
    }
    // Every request carries the user's login id and password in its body.
    if (hostUri_.getScheme() == "http" && !Outbound::isLoopbackHost(hostUri_.getHost())) {
        // Only an error line: the connection stays in use and true is still returned. Loopback
        // hosts are exempt.
        Logger::error(std::string(LABEL) + HOST_URI + " " + shown + CLEARTEXT);
    }
    return true;
}

iCal::CICalendarDateTime CybozuAPIClient::initPeriod(const std::string& which) {
    const bool begin = which == "begin";
    iCal::CICalendarDateTime date = Qmsy::DB::Clock::nowUtc();
    std::string months = SyncPeriod::firstSetting(begin ? BEGIN_KEYS : END_KEYS);
    // No key set: the default month count is turned into decimal text so both paths go through
    // addSignedDigits. Begin subtracts the months and end adds them; for example "3" moves month 5
    // back to 2 for the begin.
    if (months.empty()) {
        months = std::to_string(begin ? SyncPeriod::DEFAULT_MONTHS_BACK
                                      : SyncPeriod::DEFAULT_MONTHS_AHEAD);
    }
    addSignedDigits(date.month, begin ? -1 : 1, months);
    return SyncPeriod::dayOf(date);
}

// Picks the event's first and last day in order of preference: the repeat condition, else the
// first date-time entry's first 8 characters (for example "20240315T090000" gives "20240315"),
// else the first date entry. An empty last day means an open end, so only the start is compared.
// For a period of 20240101 to 20240630, an event from 20231201 to 20240105 overlaps and gives
// true.
bool CybozuAPIClient::isScheduleInPeriod(const std::shared_ptr<CybozuSchedule>& schedule) const {
    std::string first;
    std::string last;
    const auto& repeat = schedule->getRepeatInfo();
    if (repeat && repeat->getCondition()) {
        first = repeat->getCondition()->getStartDate();
        last = repeat->getCondition()->getEndDate();
    } else if (!schedule->getDatetimes().empty()) {
        first = schedule->getDatetimes().front()->getStart().substr(0, 8);
        last = schedule->getDatetimes().front()->getEnd().substr(0, 8);
    } else if (!schedule->getDates().empty()) {
        first = schedule->getDates().front()->getStart();
        last = schedule->getDates().front()->getEnd();
    } else {
        return false;
    }
    const int32_t start = boost::lexical_cast<int32_t>(first);
    if (last.empty()) {
        return start <= periodEndDate_;
    }
    return start <= periodEndDate_ && boost::lexical_cast<int32_t>(last) >= periodBeginDate_;
}

bool CybozuAPIClient::isInPeriod(const std::shared_ptr<CybozuSchedule>& schedule,
                                 const std::string& kind, const std::string& date) const {
    // A whole-event change is judged by the event's own days. Any other kind is judged only by the
    // occurrence date, so 20240701 with a period end of 20240630 gives false.
    if (kind == HvTAPIConstants::MODIFY_KIND_ALL) {
        return isScheduleInPeriod(schedule);
    }
    const int32_t day = boost::lexical_cast<int32_t>(date);
    return periodBeginDate_ <= day && day <= periodEndDate_;
}

// A clone, so a caller's changes never reach the cached copy; nullptr when the id is not cached.
std::shared_ptr<CybozuSchedule> CybozuAPIClient::getCachedSchedule(const std::string& id) const {
    const auto found = scheduleCache_.find(id);
    return found == scheduleCache_.end() ? nullptr : found->second->clone();
}

void CybozuAPIClient::cacheSchedule(const std::shared_ptr<CybozuSchedule>& schedule) {
    // Replaces any earlier copy under the same id. Storing a clone keeps later changes by the
    // caller out of the cache.
    scheduleCache_[schedule->getId()] = schedule->clone();
}

void CybozuAPIClient::uncacheSchedule(const std::string& id, const std::string& kind) {
    // Every kind drops the cached copy. Only kind "3" records the id as removed, which lets
    // getSchedulesById skip asking the server for it.
    scheduleCache_.erase(id);
    if (kind == HvTAPIConstants::MODIFY_KIND_ALL) {
        removedScheduleIds_.insert(id);
    }
}

bool CybozuAPIClient::isRemovedSchedule(const std::string& id) const {
    return removedScheduleIds_.count(id) != 0;
}

}  // namespace Qmsy::API
