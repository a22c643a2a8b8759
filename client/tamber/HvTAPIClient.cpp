/*
 * Builds the groupware client and keeps its synchronisation period. The constructor reads the
 * version file, then the INI connection settings, opens the transport, applies the settings,
 * timeout and proxy, and computes the period last. Each end of the period is kept both as a date
 * and as a "yyyymmdd" number, and the period tests compare only the numbers.
 */
#include "client/tamber/HvTAPIClient.h"

#include <Poco/Timespan.h>

#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>
#include <cstdlib>
#include <sstream>

#include "client/tamber/HvTLocalSession.h"
#include "client/tamber/SyncPeriod.h"
#include "net/CleartextWarning.h"
#include "net/SettingUri.h"
#include "runtime/Constants.h"
#include "runtime/DecimalText.h"
#include "runtime/IniReader.h"
#include "runtime/Logger.h"
#include "store/Clock.h"
#include "store/PathResolver.h"

namespace Qmsy::API {

namespace {

namespace Const = Qmsy::Const;

// Key looked up in the unnamed section of the groupware's version file.
const char* const VERSION_KEY = "trelxversion";
const char* const DEFAULT_VERSION_TEXT = "1.0";

// Largest number of commands grouped into one multicmd request.
constexpr int32_t MULTICMD_BATCH_SIZE = 30;

// The keys of one end of the synchronisation period; the second of each pair is read when
// the first gives nothing.
struct PeriodKeys {
    const char* days;
    const char* daysAlternative;
    const char* months;
    const char* monthsAlternative;
    int32_t defaultMonths;
};

// Without any setting, the begin end moves back 1 month and the end end moves ahead 3 months.
const PeriodKeys BEGIN_KEYS = {Const::SYNCHRONIZE_PERIOD_DAY_BEGIN,
                               Const::SYNCRONIZE_PERIOD_DAY_BEGIN, Const::SYNCHRONIZE_PERIOD_BEGIN,
                               Const::SYNCRONIZE_PERIOD_BEGIN, SyncPeriod::DEFAULT_MONTHS_BACK};
const PeriodKeys END_KEYS = {Const::SYNCHRONIZE_PERIOD_DAY_END, Const::SYNCRONIZE_PERIOD_DAY_END,
                             Const::SYNCHRONIZE_PERIOD_END, Const::SYNCRONIZE_PERIOD_END,
                             SyncPeriod::DEFAULT_MONTHS_AHEAD};

// Uses the stream's default precision of six significant digits (1.5 gives "1.5"); it serves only
// log lines.
std::string decimal(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Today (UTC) moved by the days setting, else by the months setting or its default.
iCal::CICalendarDateTime periodEnd(const PeriodKeys& keys, int32_t sign) {
    iCal::CICalendarDateTime date = Qmsy::DB::Clock::nowUtc();
    // A days setting wins outright; the months keys are read only when both day keys give nothing.
    const std::string days = SyncPeriod::firstSetting({keys.days, keys.daysAlternative});
    if (!days.empty()) {
        addSignedDigits(date.day, sign, days);
    } else {
        const std::string months = SyncPeriod::firstSetting({keys.months, keys.monthsAlternative});
        // With no months setting, the default is passed as text, e.g. "3" for the end, so that
        // both paths go through addSignedDigits alike.
        addSignedDigits(date.month, sign,
                        months.empty() ? std::to_string(keys.defaultMonths) : months);
    }
    // dayOf drops the time of day, leaving the date only.
    return SyncPeriod::dayOf(date);
}

}  // namespace

HvTAPIClient::HvTAPIClient() {
    readVersion();
    const Outbound::ConnectionSettings settings =
        Outbound::ConnectionSettings::read(PathResolver::getPath(PathType::INI_FILE));
    // The transport must be opened before transport() is used below for the timeout.
    openTransport(settings);
    takeSettings(settings);
    multicmdBatchSize_ = MULTICMD_BATCH_SIZE;
    Logger::debug("API_WAIT : " + std::to_string(apiWait_));
    Logger::debug("API_LOOP_NUM : " + std::to_string(apiLoopNum_));
    Logger::debug("API_TIMEOUT : " + std::to_string(settings.apiTimeout));
    // Whole seconds, zero microseconds.
    transport().setTimeout(Poco::Timespan(settings.apiTimeout, 0));
    takeProxy(settings);

    // Computed last; these may read the system table and throw the data store's exceptions.
    initPeriodBegin();
    initPeriodEnd();
}

HvTAPIClient::~HvTAPIClient() = default;

void HvTAPIClient::readVersion() {
    const std::string path = PathResolver::getPath(PathType::GROUPWARE_VERSION_FILE);
    Logger::debug("halvern's version file : " + path);
    const std::string text = readIniValue(path, std::string(), VERSION_KEY, std::string());
    Logger::debug("halvern's trelxversion : " + text);

    // Example: text "V8.5 R2" gives version 8.5 and revision "2".
    static const boost::regex VERSION("V(.*)\\sR(.*)");
    boost::smatch match;
    // No match, as with an empty text when the file or key is absent, leaves version 1.0 and
    // revision "1.0".
    if (!boost::regex_search(text, match, VERSION)) {
        version_ = 1.0;
        revision_ = DEFAULT_VERSION_TEXT;
        return;
    }
    const std::string number = match[1].str();
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod must consume the whole group: "8.5a" stops at 'a', so the version falls back to 1.0
    // while the revision is still taken.
    version_ = *end == '\0' ? value : 1.0;
    revision_ = match[2].str();
    Logger::debug("halvern's version : " + decimal(version_));
    Logger::debug("halvern's revision : " + revision_);
}

void HvTAPIClient::openTransport(const Outbound::ConnectionSettings& settings) {
    Logger::debug("qmsy.ini [SETTINGS]ACCESS_METHOD: " + settings.accessMethod);
    // The local access method ignores HOST_URI entirely.
    if (settings.isLocal()) {
        useTransport(std::make_unique<HvTLocalSession>());
        return;
    }
    const std::string shown = Outbound::uriForLog(settings.hostUri);
    Logger::debug("qmsy.ini [SETTINGS]HOST_URI: " + shown);
    // A failure is only logged here; no transport is opened.
    if (!openHost(settings)) {
        Logger::error("qmsy.ini [SETTINGS]HOST_URI is invalid. : " + shown);
    } else if (hostUri_.getScheme() == "http") {
        Outbound::warnOfCleartextCredentials("HOST_URI " + shown, hostUri_.getHost());
    }
}

void HvTAPIClient::initPeriodBegin() {
    periodBegin_ = periodEnd(BEGIN_KEYS, -1);
    // The number form is cached so that overlapsPeriod and isInPeriod compare plain integers.
    periodBeginDate_ = SyncPeriod::dateNumber(periodBegin_);
}

void HvTAPIClient::initPeriodEnd() {
    periodEnd_ = periodEnd(END_KEYS, 1);
    periodEndDate_ = SyncPeriod::dateNumber(periodEnd_);
}

iCal::CICalendarDateTime HvTAPIClient::getPeriodBegin() const {
    return periodBegin_;
}

iCal::CICalendarDateTime HvTAPIClient::getPeriodEnd() const {
    return periodEnd_;
}

bool HvTAPIClient::overlapsPeriod(const std::string& startDate, const std::string& endDate) const {
    const int32_t start = boost::lexical_cast<int32_t>(startDate);
    const int32_t end = boost::lexical_cast<int32_t>(endDate);
    // Both ends are inclusive, so a range ending exactly on the period's first day still overlaps.
    return end >= periodBeginDate_ && start <= periodEndDate_;
}

bool HvTAPIClient::isInPeriod(const std::string& date) const {
    const int32_t number = boost::lexical_cast<int32_t>(date);
    return periodBeginDate_ <= number && number <= periodEndDate_;
}

}  // namespace Qmsy::API
