// The client of the groupware's CGI/JSON interface: construction, settings, transport and
// the synchronisation period.
#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>
#include <Poco/URI.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "client/tamber/entity/HvTSchUser.h"
#include "runtime/CICalendarDateTime.h"

namespace Qmsy::API {

// Built for one short use on one thread: the constructor reads the groupware's version file
// and the connection settings (section SETTINGS of the INI file), opens the transport (HTTP,
// HTTPS verified against the system's trusted authorities, or the locally started CGI
// program) and computes the synchronisation period from the settings (system table first).
// The client then acts for whichever user each operation is given. Neither copied nor
// assigned; it owns its transport.
class HvTAPIClient {
  public:
    // Throws Poco::NullPointerException after logging the error line when HOST_URI has a
    // scheme other than http and https, Poco::SyntaxException for a HOST_URI or HV_PROXY_URI
    // the URI parser rejects, boost::bad_lexical_cast for a period setting that is not a
    // whole number, and the data store's exceptions when the system table cannot be read.
    HvTAPIClient();
    virtual ~HvTAPIClient();
    HvTAPIClient(const HvTAPIClient&) = delete;
    HvTAPIClient& operator=(const HvTAPIClient&) = delete;

    // Sets the transport's proxy when `host` is not empty and `port` is a port number (0 to
    // 65535), with credentials when `user` is not empty; always keeps the four values.
    void setProxy(const std::string& host, int32_t port, const std::string& user,
                  const std::string& password);
    // setProxy with the host and port (explicit, else the scheme's) of `uri`; nothing for an
    // empty `uri`. Throws Poco::SyntaxException when `uri` cannot be parsed.
    void setProxyUri(const std::string& uri, const std::string& user, const std::string& password);

    // First and last day of the synchronisation period: date only, UTC.
    iCal::CICalendarDateTime getPeriodBegin() const;
    iCal::CICalendarDateTime getPeriodEnd() const;
    // True when the range of the two "yyyymmdd" numbers touches the period.
    // Throws boost::bad_lexical_cast for a text that is not a whole number (start first).
    bool overlapsPeriod(const std::string& startDate, const std::string& endDate) const;
    // True when the "yyyymmdd" number lies within the period, both ends included.
    // Throws boost::bad_lexical_cast for a text that is not a whole number.
    bool isInPeriod(const std::string& date) const;

  protected:
    // What the constructor settled, for the client's operations and its tests.
    const Poco::SharedPtr<Poco::Net::HTTPClientSession>& getSession() const { return session_; }
    const Poco::URI& getHostUri() const { return hostUri_; }
    const std::string& getBasicAuthUser() const { return basicAuthUser_; }
    const std::string& getBasicAuthPassword() const { return basicAuthPassword_; }
    int32_t getMulticmdBatchSize() const { return multicmdBatchSize_; }
    int32_t getApiWait() const { return apiWait_; }
    int32_t getApiLoopNum() const { return apiLoopNum_; }
    const std::string& getProxyHost() const { return proxyHost_; }
    int32_t getProxyPort() const { return proxyPort_; }
    const std::string& getProxyUser() const { return proxyUser_; }
    const std::string& getProxyPassword() const { return proxyPassword_; }
    int32_t getPeriodBeginDate() const { return periodBeginDate_; }
    int32_t getPeriodEndDate() const { return periodEndDate_; }
    double getVersion() const { return version_; }
    const std::string& getRevision() const { return revision_; }

  private:
    void readVersion();
    void openTransport(const std::string& iniPath);
    void initPeriodBegin();
    void initPeriodEnd();

    Poco::SharedPtr<Poco::Net::HTTPClientSession> session_;
    Poco::URI hostUri_;
    std::string basicAuthUser_;
    std::string basicAuthPassword_;
    int32_t multicmdBatchSize_ = 0;
    int32_t apiWait_ = 0;
    int32_t apiLoopNum_ = 0;
    std::string proxyHost_;
    int32_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
    iCal::CICalendarDateTime periodBegin_;
    int32_t periodBeginDate_ = 0;
    iCal::CICalendarDateTime periodEnd_;
    int32_t periodEndDate_ = 0;
    double version_ = 0.0;
    std::string revision_;
    std::map<std::string, Qmsy::Entity::HvTSchUser> scheduleCache_;
    std::set<std::string> deletedScheduleIds_;
};

}  // namespace Qmsy::API
